/*
 * Implements the Help menu: the about box, a label that acts as a link, and the shell requests for
 * the help file, the web page and support mail. The about box is a single instance behind a
 * guarded pointer. CreateAboutBox makes it hidden and centred on the screen, AboutBox returns it,
 * and ShowAbout makes it if needed before bringing it to the front. Its widgets start at fixed
 * pixel positions inside a bevelled panel; LayOut moves them apart and grows the panel and the box
 * wherever the font no longer fits. When a shell request fails, the code shows a notice through
 * UserInteraction.
 */
#include "ui/dialogs/help_about.h"

#include <algorithm>
#include <string>
#include <vector>

#include <qdrawutil.h>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "ui/common/help_file.h"
#include "ui/common/window_texts.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/tool_window.h"
#include "ui/dialogs/user_interaction.h"

namespace dorvane::ui {

namespace {

// Takes each byte as one Latin-1 character and uses the view's size, so the view needs no
// terminating null.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The box's designed client size; LayOut never makes the box smaller than this.
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 249;

// QPointer becomes null once the box is destroyed, so AboutBox then returns null rather than a
// dangling pointer.
QPointer<TAboutBox>& Instance() {
    static QPointer<TAboutBox> instance;
    return instance;
}

// The panel's frame: a lowered outer bevel around a raised inner one.
class BevelPanel : public QFrame {
  public:
    using QFrame::QFrame;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The outer bevel is drawn sunken over the full rectangle, and the raised one is drawn one
        // pixel inside it.
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
        qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

// Places the label at left, top and sizes it to its text; LayOut may later move it.
QLabel* PlacedLabel(const QString& text, QWidget* parent, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// The program's picture: the application's icon, or the style's stand-in where the program
// has none.
QPixmap ProgramPicture(const QWidget& widget, QSize size) {
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = widget.style()->standardIcon(QStyle::SP_ComputerIcon);
    return icon.pixmap(size);
}

}  // namespace

QString VersionText() {
    return QString::fromStdString(VersionLine());
}

QString LegalNoticeText() {
    return QString::fromStdString(LegalNoticeLine());
}

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    setPalette(blue);
    setCursor(Qt::PointingHandCursor);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press dragged off the link and released elsewhere is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Clicked();
    }
}

// The window flags give a fixed-size dialog with only a title and a close button. All geometries
// below are designed positions; LayOut, called last, corrects them for the font actually in use.
TAboutBox::TAboutBox(UserInteraction& interaction, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      interaction_(interaction) {
    setWindowTitle(QStringLiteral("About Dorvane"));
    setFixedSize(kClientWidth, kClientHeight);
    setFont(ToolWindowFont());
    if (!QApplication::windowIcon().isNull()) setWindowIcon(QApplication::windowIcon());

    Panel = new BevelPanel(this);
    Panel->setGeometry(8, 8, 305, 209);

    ProgramIcon = new QLabel(Panel);
    ProgramIcon->setGeometry(8, 8, 65, 57);
    ProgramIcon->setScaledContents(true);
    // The picture is asked for at the label's 65 by 57 size, set just above, and setScaledContents
    // stretches it to fill the label.
    ProgramIcon->setPixmap(ProgramPicture(*this, ProgramIcon->size()));

    ProductName = PlacedLabel(QStringLiteral("Dorvane"), Panel, 88, 16);
    Version = PlacedLabel(VersionText(), Panel, 88, 40);
    LegalNotice = PlacedLabel(LegalNoticeText(), Panel, 8, 128);
    WebSiteLabel = PlacedLabel(QStringLiteral("Web Site:"), Panel, 8, 152);
    WebLink = new TLinkLabel(Latin1(kWebAddress), Panel);
    WebLink->move(80, 152);
    WebLink->adjustSize();
    TechSupportLabel = PlacedLabel(QStringLiteral("Tech Support:"), Panel, 8, 176);
    SupportLink = new TLinkLabel(Latin1(kSupportAddress), Panel);
    SupportLink->move(80, 176);
    SupportLink->adjustSize();

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(111, 220, 75, 25);
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);

    connect(WebLink, &TLinkLabel::Clicked, this, &TAboutBox::WebLinkClick);
    connect(SupportLink, &TLinkLabel::Clicked, this, &TAboutBox::SupportLinkClick);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
    // Must run after every label and the button exist, because LayOut uses each of them.
    LayOut();
}

void TAboutBox::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // setFont in the constructor runs before OKButton exists; the null check keeps LayOut from
    // running on widgets that have not been made yet.
    if (event->type() == QEvent::FontChange && OKButton != nullptr) LayOut();
}

// Each text keeps its designed position unless the text above it reaches too far down.
// QRect::bottom is top plus height minus one, so a 20-pixel ProductName at y 16 has bottom 35, and
// Version moves to max(40, 35 + 6) = 41.
void TAboutBox::LayOut() {
    constexpr int kMargin = 8;
    constexpr int kGap = 6;
    for (QLabel* label :
         {ProductName, Version, LegalNotice, WebSiteLabel, static_cast<QLabel*>(WebLink),
          TechSupportLabel, static_cast<QLabel*>(SupportLink)}) {
        label->adjustSize();
    }
    ProductName->move(88, 16);
    Version->move(88, std::max(40, ProductName->geometry().bottom() + kGap));
    // The notice wraps rather than running past the panel's edge.
    const int noticeWidth = 305 - 2 * kMargin;
    LegalNotice->setWordWrap(LegalNotice->fontMetrics().horizontalAdvance(LegalNotice->text()) >
                             noticeWidth);
    if (LegalNotice->wordWrap()) {
        LegalNotice->resize(noticeWidth, LegalNotice->heightForWidth(noticeWidth));
    } else {
        LegalNotice->adjustSize();
    }
    LegalNotice->move(kMargin, std::max(128, Version->geometry().bottom() + kGap));
    // Both links start where the longer caption ends, never on it.
    const int linkLeft =
        std::max(80, std::max(WebSiteLabel->width(), TechSupportLabel->width()) + kMargin + kGap);
    const int webTop = std::max(152, LegalNotice->geometry().bottom() + kGap);
    WebSiteLabel->move(kMargin, webTop);
    WebLink->move(linkLeft, webTop);
    const int supportTop = std::max(
        176, std::max(WebSiteLabel->geometry().bottom(), WebLink->geometry().bottom()) + kGap);
    TechSupportLabel->move(kMargin, supportTop);
    SupportLink->move(linkLeft, supportTop);

    int right = 0;
    int bottom = 0;
    // The panel grows to enclose every child plus a margin, but never shrinks below its designed
    // 305 by 209.
    for (QWidget* child : Panel->findChildren<QWidget*>()) {
        right = std::max(right, child->geometry().right());
        bottom = std::max(bottom, child->geometry().bottom());
    }
    const int panelWidth = std::max(305, right + kMargin);
    const int panelHeight = std::max(209, bottom + kMargin);
    Panel->setGeometry(8, 8, panelWidth, panelHeight);
    // With the designed panel, width is max(320, 305 + 15) = 320 and OK's left edge is (320 - 75)
    // / 2 - 11 = 111, as in the constructor. A widened box centres OK without the offset.
    const int width = std::max(kClientWidth, panelWidth + 15);
    OKButton->setGeometry((width - 75) / 2 + (width == kClientWidth ? -11 : 0),
                          Panel->geometry().bottom() + 4, 75, 25);
    // At the designed size the panel's bottom is 8 + 209 - 1 = 216, so OK spans 220 to 244, and
    // 244 + 5 gives the designed 249.
    setFixedSize(width, std::max(kClientHeight, OKButton->geometry().bottom() + 5));
}

void TAboutBox::WebLinkClick() {
    ShowWebPage(this, interaction_);
}

void TAboutBox::SupportLinkClick() {
    // The mail address is handed over as a mailto: address with no verb. A false return means the
    // shell found nothing to handle it.
    if (!interaction_.ShellRequest(this, QString(),
                                   QStringLiteral("mailto:") + Latin1(kSupportAddress), QString(),
                                   UserInteraction::ShowCommand::Hide)) {
        interaction_.ShowNotice(this, QString::fromStdString(NoMailProgramNotice()));
    }
}

void TAboutBox::OKButtonClick() {
    // Hidden, not deleted, so Instance keeps the box for the next ShowAbout.
    hide();
}

void CreateAboutBox(DialogHost& host) {
    // The host window is dereferenced before the instance check, so it must be non-null even on a
    // second call.
    QWidget& form = *host.HostWindow();
    if (Instance()) return;
    auto* box = new TAboutBox(host.Interaction(), &form);
    // Centred on the screen, not over the window; moving it now also keeps the first show
    // from placing it over its parent.
    QScreen* screen = form.screen() != nullptr ? form.screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect placed(QPoint(0, 0), box->size());
        placed.moveCenter(screen->availableGeometry().center());
        box->move(placed.topLeft());
    }
    Instance() = box;
}

TAboutBox* AboutBox() {
    return Instance().data();
}

void ShowHelp(DialogHost& host) {
    QWidget& form = *host.HostWindow();
    UserInteraction& interaction = host.Interaction();
    // The program directory is converted to native separators before the candidate places are
    // built. Those places are tried in order, and the first that is a regular file wins.
    const std::vector<std::string> places =
        HelpFilePlaces(PathText(QDir::toNativeSeparators(interaction.ProgramDirectory())));
    const auto found = std::find_if(places.begin(), places.end(), [](const std::string& place) {
        return QFileInfo(PathQString(place)).isFile();
    });
    if (found == places.end()) {
        interaction.ShowNotice(&form, PathQString(MissingHelpFileNotice(places)));
        return;
    }
    if (!interaction.ShellRequest(&form, QStringLiteral("open"), PathQString(*found), QString(),
                                  UserInteraction::ShowCommand::Show)) {
        interaction.ShowNotice(&form, PathQString(NoHelpViewerNotice(*found)));
    }
}

void ShowWebPage(QWidget* owner, UserInteraction& interaction) {
    // Asks the shell to start IEXPLORE.EXE with the web address as its parameter.
    if (!interaction.ShellRequest(owner, QStringLiteral("open"), QStringLiteral("IEXPLORE.EXE"),
                                  Latin1(kWebAddress), UserInteraction::ShowCommand::ShowNormal)) {
        interaction.ShowNotice(owner, QString::fromStdString(NoBrowserNotice()));
    }
}

void ShowAbout(DialogHost& host) {
    // Made at start-up; should a caller come first, it is made now rather than not shown.
    CreateAboutBox(host);
    TAboutBox* box = AboutBox();
    // raise and activateWindow bring the box to the front even when it is already showing behind
    // other windows.
    box->show();
    box->raise();
    box->activateWindow();
}

}  // namespace dorvane::ui
