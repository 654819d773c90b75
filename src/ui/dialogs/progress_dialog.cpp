/*
 * Implements the progress window: a frameless, always-on-top top-level window with a drawn title
 * strip, a 0 to 100 bar, a count label over the bar and a flat Cancel button. One instance lives
 * behind a guarded pointer; FrmProgress makes it on first use and ReleaseFrmProgress deletes it. A
 * running operation sets the bar and label, and calls ShowCount or LetEventsRun, which repaint at
 * most once per paint interval. The operation also polls the global CancelRequested, which the
 * Cancel button only ever sets. Sizing the label is put off until it is painted.
 */
#include "ui/dialogs/progress_dialog.h"
#include "ui/common/window_texts.h"
#include "ui/dialogs/tool_window.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace dorvane::ui {

// Set to true by Cancel; nothing in this file sets it back to false.
bool CancelRequested = false;

namespace {

constexpr int kClientWidth = 377;
constexpr int kClientHeight = 62;

QPointer<TFrmProgress>& Instance() {
    static QPointer<TFrmProgress> instance;
    return instance;
}

}  // namespace

TitleStrip::TitleStrip(QWidget* parent) : QWidget(parent) {}

void TitleStrip::SetText(const QString& text) {
    text_ = text;
    update();
}

void TitleStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // White text while the window is active and a muted colour otherwise, inset 4 pixels from each
    // side.
    painter.setPen(isActiveWindow() ? QColor(Qt::white) : QColor(162, 154, 130));
    painter.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

void TitleStrip::changeEvent(QEvent* event) {
    // Activation changes the text colour, so the strip repaints itself.
    if (event->type() == QEvent::ActivationChange) update();
    QWidget::changeEvent(event);
}

// Without a system caption the strip is where the dialog can be dragged from.
void TitleStrip::mousePressEvent(QMouseEvent* event) {
    // Stores how far the press point is from the window's frame corner, so each move keeps the
    // window under the cursor at that same offset.
    dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void TitleStrip::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        window()->move(event->globalPosition().toPoint() - dragOffset_);
    }
}

// Has no parent, so it is a top-level window that lives until ReleaseFrmProgress deletes it.
TFrmProgress::TFrmProgress()
    : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setFixedSize(kClientWidth, kClientHeight);
    setFont(ToolWindowFont());

    FlatTitlebar1 = new TitleStrip(this);
    FlatTitlebar1->setGeometry(0, 0, kClientWidth, 17);
    FlatTitlebar1->SetText(QStringLiteral("processing"));

    PBar1 = new QProgressBar(this);
    PBar1->setGeometry(0, 16, kClientWidth, 25);
    PBar1->setRange(0, 100);
    PBar1->setValue(0);
    PBar1->setTextVisible(false);

    pLabel1 = new QLabel(this);
    pLabel1->move(168, 24);
    // The label has a translucent background and is raised above the bar, so its text shows over
    // the bar.
    pLabel1->setAttribute(Qt::WA_TranslucentBackground);
    pLabel1->raise();

    FlatButton1 = new QPushButton(QStringLiteral("Cancel"), this);
    FlatButton1->setGeometry(136, 42, 81, 18);
    FlatButton1->setFlat(true);
    connect(FlatButton1, &QPushButton::clicked, this, &TFrmProgress::FlatButton1Click);
}

void TFrmProgress::ShowOver(QWidget* owner) {
    if (owner != nullptr) PlaceCentredOver(this, owner);
    show();
    raise();
}

void TFrmProgress::SetBar(int position) {
    // Out-of-range positions are clamped: 150 shows as 100 and -5 as 0.
    PBar1->setValue(std::clamp(position, 0, 100));
}
int TFrmProgress::Bar() const {
    return PBar1->value();
}
void TFrmProgress::SetTitle(const QString& text) {
    FlatTitlebar1->SetText(text);
}
QString TFrmProgress::Title() const {
    return FlatTitlebar1->Text();
}

void TFrmProgress::Finish() {
    SetBar(100);
    SetTitle(QStringLiteral("processing"));
    // Before closing, the title goes back to "processing", so the next run starts from the
    // default. With no delete-on-close flag, close hides the window and the instance survives.
    close();
}

void TFrmProgress::ShowCount(int bar, int done, int total) {
    SetBar(bar);
    SetLabel(QString::fromStdString(CountLabel(done, total)));
    // Repaints only the label, when nothing has been painted yet or the interval has passed.
    // Unlike PaintDue, it does not restart the clock.
    if (!lastPaint_.isValid() || lastPaint_.elapsed() >= paintIntervalMs_) RepaintLabelNow();
}

// True on the first call, while the clock is invalid, and whenever paintIntervalMs_ has passed;
// each true result restarts the clock.
bool TFrmProgress::PaintDue() {
    if (lastPaint_.isValid() && lastPaint_.elapsed() < paintIntervalMs_) return false;
    lastPaint_.start();
    return true;
}

void TFrmProgress::LetEventsRun() {
    if (!PaintDue()) return;
    RepaintLabelNow();
    // Events are processed only when a paint is due, which is also when a Cancel click can be
    // handled.
    QApplication::processEvents();
}

void TFrmProgress::SetLabel(const QString& text) {
    pLabel1->setText(text);
    // Sized when painted: laying the text out at each of a scan's many progress points cost
    // more than the scan itself.
    labelSized_ = false;
    emit LabelSet(text);
}

QString TFrmProgress::Label() const {
    return pLabel1->text();
}
void TFrmProgress::SizeLabel() {
    if (labelSized_) return;
    pLabel1->adjustSize();
    labelSized_ = true;
}

void TFrmProgress::RepaintNow() {
    SizeLabel();
    repaint();
}

void TFrmProgress::RepaintLabelNow() {
    SizeLabel();
    pLabel1->repaint();
}

// Only the flag: the running operation decides where it looks and closes the dialog itself.
void TFrmProgress::FlatButton1Click() {
    CancelRequested = true;
}

// Made again after ReleaseFrmProgress, since the guarded pointer is then null.
TFrmProgress& FrmProgress() {
    auto& instance = Instance();
    if (instance.isNull()) instance = new TFrmProgress();
    return *instance;
}

void ReleaseFrmProgress() {
    auto& instance = Instance();
    // Deleting a null pointer does nothing. A reference kept from FrmProgress must not be used
    // after this.
    delete instance.data();
    instance.clear();
}

}  // namespace dorvane::ui
