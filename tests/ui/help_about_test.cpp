// The Help menu's commands and the about box, with every shell request caught by the
// scripted stand-in.

#include <memory>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "scripted_interaction.h"
#include "ui/dialogs/help_about.h"
#include "ui/main/main_window.h"
#include "window_fixtures.h"

using namespace dorvane::ui;
using dorvane::ui::test::ShellCall;
using Show = dorvane::ui::UserInteraction::ShowCommand;

// Registers the show command with Qt's meta-type system, so Qt can hold values of this enum in a
// QVariant.
Q_DECLARE_METATYPE(dorvane::ui::UserInteraction::ShowCommand)

namespace {

using Session = dorvane::ui::test::WindowSession;

// Compares each field of one recorded shell request with what the test expects. A failed QCOMPARE
// returns from this helper only, so the calling test keeps running after the failure is recorded.
void CheckCall(const ShellCall& call, QWidget* owner, const QString& verb, const QString& file,
               const QString& parameters, Show show) {
    QCOMPARE(call.Owner, owner);
    QCOMPARE(call.Verb, verb);
    QCOMPARE(call.File, file);
    QCOMPARE(call.Parameters, parameters);
    QCOMPARE(call.Show, show);
}

}  // namespace

class HelpAboutTest : public QObject {
    Q_OBJECT
  private slots:
    // Each row places help.chm beside the program, in the installed share directory, in both or in
    // neither. It also says whether the reported program directory ends in a separator, so a
    // doubled separator in the built path would fail the comparison.
    void HelpOpensTheFirstPlaceHoldingTheFile_data() {
        QTest::addColumn<bool>("trailingSeparator");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("installed");
        QTest::newRow("beside, directory as given") << false << true << false;
        QTest::newRow("beside, directory ending in a separator") << true << true << false;
        QTest::newRow("installed: ../share/dorvane") << false << false << true;
        QTest::newRow("both: beside first") << true << true << true;
        QTest::newRow("neither: a box names both places") << false << false << false;
    }

    // The places come from the program's directory, never from the working directory; the
    // first that holds the file goes to the shell, and with none the box names them all.
    void HelpOpensTheFirstPlaceHoldingTheFile() {
        // The three flags of the current row, fed by the _data slot of the same name.
        QFETCH(bool, trailingSeparator);
        QFETCH(bool, beside);
        QFETCH(bool, installed);
        // A fresh window with its scripted interaction on a temporary store root, so the bin and
        // share directories made below exist only for this row.
        Session s;
        // Made the working directory while ShowHelp runs, so a lookup relative to the working
        // directory finds no file and the row fails.
        QTemporaryDir elsewhere;
        // An installed layout: the program in bin/, its data in share/dorvane/.
        QVERIFY(QDir(s.Store.Root.path()).mkpath("bin") &&
                QDir(s.Store.Root.path()).mkpath("share/dorvane"));
        // Native separators, because the expected paths below are built with QDir::separator and
        // compared as text.
        const QString programDir = QDir::toNativeSeparators(s.Store.Root.filePath("bin"));
        const QString sep = QDir::separator();
        // For example root/bin/help.chm on a system whose separator is a slash.
        const QString besidePath = programDir + sep + "help.chm";
        // The ".." stays unresolved: root/bin/../share/dorvane/help.chm is the expected text, so
        // the shell request and the box must carry the path uncanonicalised.
        const QString installedPath =
            programDir + sep + ".." + sep + "share" + sep + "dorvane" + sep + "help.chm";
        // Opening for writing creates an empty file at each place the row wants. The test then
        // checks only which path reaches the shell.
        for (const auto& [wanted, path] :
             {std::pair{beside, besidePath}, {installed, installedPath}}) {
            if (wanted) QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        }
        // The scripted interaction reports this as the program's own directory; the expected paths
        // never have the trailing separator.
        s.Interaction.Directory = programDir + (trailingSeparator ? sep : "");
        // Restored right after the call and before any check, so a failing check cannot leave the
        // process inside elsewhere, which is removed when the test returns.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));

        ShowHelp(*s.Window);
        QDir::setCurrent(before);

        // Help goes out as a request with a verb and a show command, never as a plain open.
        QVERIFY(s.Interaction.ShellOpens.empty());
        // With no file anywhere, no request is made and a single box lists the beside path first,
        // then the installed one.
        if (!beside && !installed) {
            QVERIFY(s.Interaction.ShellRequests.empty());
            QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
            QCOMPARE(s.Interaction.Boxes[0].Text, "The help file is missing: it is not at " +
                                                      besidePath + " nor at " + installedPath +
                                                      ".");
            return;
        }
        // When both files exist, only one request is made, and it names the beside path.
        QCOMPARE(s.Interaction.ShellRequests.size(), std::size_t{1});
        CheckCall(s.Interaction.ShellRequests[0], s.Window.get(), "open",
                  beside ? besidePath : installedPath, QString(), Show::Show);
        QVERIFY(s.Interaction.Boxes.empty());
    }

    // The address travels as the parameters of an open request for the browser program, owned by
    // the main window and shown normally.
    void WebPageStartsTheBrowserWithTheAddress() {
        Session s;
        ShowWebPage(s.Window.get(), s.Interaction);
        QCOMPARE(s.Interaction.ShellRequests.size(), std::size_t{1});
        CheckCall(s.Interaction.ShellRequests[0], s.Window.get(), "open", "IEXPLORE.EXE",
                  "https://dorvane.example.org/", Show::ShowNormal);
        QVERIFY(s.Interaction.Boxes.empty());
    }

    // Made hidden once; every About shows that same box, modeless, in front; OK and Enter
    // hide it again.
    void AboutShowsTheOneBoxModeless() {
        // A later CreateAboutBox must hand back the same box, so the About box is made once per
        // window.
        Session s;
        CreateAboutBox(*s.Window);
        TAboutBox* box = AboutBox();
        // Stops here so the pointer is never dereferenced below when no box was made.
        if (box == nullptr) {
            QFAIL("no About box was made");
        }
        QVERIFY(!box->isVisible());
        CreateAboutBox(*s.Window);
        QCOMPARE(AboutBox(), box);

        // Round 0 closes the box with a mouse click on OK, and round 1 with the Return key. Return
        // only reaches the box once it is the active window, hence the wait in that round.
        for (int round = 0; round < 2; ++round) {
            ShowAbout(*s.Window);
            QCOMPARE(AboutBox(), box);
            QVERIFY(box->isVisible());
            QVERIFY(!box->isModal());
            // No modal widget is up, so the box leaves the main window free for input.
            QVERIFY(QApplication::activeModalWidget() == nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(box));
            // The main window still takes commands while the box is up.
            QVERIFY(s.Window->isEnabled());
            if (round == 0) {
                QTest::mouseClick(box->OKButton, Qt::LeftButton);
            } else {
                QVERIFY(QTest::qWaitForWindowActive(box));
                QTest::keyClick(box, Qt::Key_Return);
            }
            QVERIFY(!box->isVisible());
        }
        QVERIFY(s.Interaction.ShellRequests.empty());
    }

    // The designed geometry: fixed sizes and positions in pixels at the designed font, which is 8
    // points.
    void AboutBoxLooksAsDesigned() {
        Session s;
        ShowAbout(*s.Window);
        TAboutBox& box = *AboutBox();
        QCOMPARE(box.windowTitle(), QStringLiteral("About Dorvane"));
        QCOMPARE(box.size(), QSize(320, 249));
        // Centred on the screen, not over the main window.
        const QPoint offCentre =
            box.frameGeometry().center() - box.screen()->availableGeometry().center();
        QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
        QCOMPARE(box.font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(box.font().pointSize(), 8);
        QCOMPARE(box.Panel->geometry(), QRect(8, 8, 305, 209));
        QCOMPARE(box.ProgramIcon->geometry(), QRect(8, 8, 65, 57));
        QVERIFY(!box.ProgramIcon->pixmap().isNull());
        QCOMPARE(box.ProductName->text(), QStringLiteral("Dorvane"));
        QCOMPARE(box.ProductName->pos(), QPoint(88, 16));
        // Three dotted numbers after "Version", for example "Version 1.2.3"; "Version 1.2" fails.
        QVERIFY2(
            QRegularExpression(R"(^Version \d+\.\d+\.\d+$)").match(box.Version->text()).hasMatch(),
            qPrintable(box.Version->text()));
        QCOMPARE(box.Version->pos(), QPoint(88, 40));
        QVERIFY(!box.LegalNotice->text().isEmpty());
        QCOMPARE(box.LegalNotice->pos(), QPoint(8, 128));
        QCOMPARE(box.WebSiteLabel->text(), QStringLiteral("Web Site:"));
        QCOMPARE(box.TechSupportLabel->text(), QStringLiteral("Tech Support:"));
        QCOMPARE(box.WebLink->text(), QStringLiteral("https://dorvane.example.org/"));
        // At the designed places, or further on where the font's texts need the room.
        QVERIFY(box.WebLink->x() >= 80 && box.WebLink->y() >= 152);
        QCOMPARE(box.SupportLink->text(), QStringLiteral("support@dorvane.example.org"));
        QVERIFY(box.SupportLink->x() >= 80 && box.SupportLink->y() >= 176);
        // Both links share one left edge, whatever the font pushes them to.
        QCOMPARE(box.SupportLink->x(), box.WebLink->x());
        // The casts give the initializer list one element type, so both links pass through the
        // same checks.
        for (QLabel* link :
             {static_cast<QLabel*>(box.WebLink), static_cast<QLabel*>(box.SupportLink)}) {
            QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
            QVERIFY(link->font().underline());
            QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
            // The whole address shows: the link is not clipped by the panel.
            QVERIFY(box.Panel->rect().contains(link->geometry()));
        }
        QCOMPARE(box.OKButton->text(), QStringLiteral("OK"));
        // Below the panel, whose bottom edge is at 8 + 209 = 217.
        QCOMPARE(box.OKButton->geometry(), QRect(111, 220, 75, 25));
        // As the default button, OK takes the Return key used in AboutShowsTheOneBoxModeless.
        QVERIFY(box.OKButton->isDefault());
    }

    // In a larger font than designed, the texts move apart and the box grows: every text
    // shows whole, none runs into another, and all stay inside the box.
    void AboutBoxFitsItsTextsInAnyFont() {
        Session s;
        ShowAbout(*s.Window);
        TAboutBox& box = *AboutBox();
        // Each size is applied in turn to the same box, so the layout must also follow a font that
        // grows from one round to the next.
        for (const int points : {8, 12, 18}) {
            QFont font = box.font();
            font.setPointSize(points);
            box.setFont(font);
            // Lets the box lay itself out for the new font before any geometry is read.
            QApplication::processEvents();
            const QList<QLabel*> labels{box.ProductName,  box.Version, box.LegalNotice,
                                        box.WebSiteLabel, box.WebLink, box.TechSupportLabel,
                                        box.SupportLink};
            for (QLabel* label : labels) {
                const QString name = label->text() + QStringLiteral(" at %1 pt").arg(points);
                // A word-wrapping label needs its height at its current width; any other label
                // needs its size hint.
                const QSize needed =
                    label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width()))
                                      : label->sizeHint();
                QVERIFY2(label->width() >= needed.width() && label->height() >= needed.height(),
                         qPrintable(name + " is cut"));
                // Label geometries use their parent's coordinates, which start at 0,0 like
                // Panel->rect().
                QVERIFY2(box.Panel->rect().contains(label->geometry()),
                         qPrintable(name + " leaves the panel"));
                // Each pair is checked from both sides, so an overlap is reported under both
                // names.
                for (QLabel* other : labels) {
                    if (other == label || other == box.ProgramIcon) continue;
                    QVERIFY2(!label->geometry().intersects(other->geometry()),
                             qPrintable(name + " runs into " + other->text()));
                }
            }
            // The box has grown to hold the enlarged panel and OK, and OK still sits clear of the
            // panel.
            QVERIFY(box.rect().contains(box.Panel->geometry()));
            QVERIFY(box.rect().contains(box.OKButton->geometry()));
            QVERIFY(!box.OKButton->geometry().intersects(box.Panel->geometry()));
        }
    }

    // The links ask the shell on the about box's behalf; the box stays up.
    void AboutBoxLinksGoToTheShell() {
        Session s;
        ShowAbout(*s.Window);
        TAboutBox* box = AboutBox();
        // Two left clicks and one right click, of which only the left clicks may count.
        QTest::mouseClick(box->WebLink, Qt::LeftButton);
        QTest::mouseClick(box->SupportLink, Qt::LeftButton);
        // A right click is no click on a link.
        QTest::mouseClick(box->SupportLink, Qt::RightButton);

        QCOMPARE(s.Interaction.ShellRequests.size(), std::size_t{2});
        // The box, not the main window, owns both requests.
        CheckCall(s.Interaction.ShellRequests[0], box, "open", "IEXPLORE.EXE",
                  "https://dorvane.example.org/", Show::ShowNormal);
        // The mail link goes out with an empty verb, the mailto address as the file and the hide
        // command.
        CheckCall(s.Interaction.ShellRequests[1], box, QString(),
                  "mailto:support@dorvane.example.org", QString(), Show::Hide);
        QVERIFY(s.Interaction.ShellRequests[1].Verb.isEmpty());
        // Following a link leaves the box up.
        QVERIFY(box->isVisible());
        QVERIFY(s.Interaction.Boxes.empty());
    }

    // The box belongs to its window: a new window after the old one is gone gets a box of
    // its own, which speaks through the new window's interaction.
    void ANewWindowGetsItsOwnBox() {
        {
            // In its own scope, so this window and its box are gone before the next check.
            Session first;
            CreateAboutBox(*first.Window);
            QVERIFY(AboutBox() != nullptr);
        }
        // Destroying the window also ends its box.
        QVERIFY(AboutBox() == nullptr);
        Session second;
        ShowAbout(*second.Window);
        QVERIFY(AboutBox() != nullptr);
        // The new box reports through the second session's interaction, which records exactly this
        // one request.
        QTest::mouseClick(AboutBox()->SupportLink, Qt::LeftButton);
        QCOMPARE(second.Interaction.ShellRequests.size(), std::size_t{1});
    }
};

// Makes the application object and runs every private slot in order, each _data slot feeding the
// test of the same name.
QTEST_MAIN(HelpAboutTest)
#include "help_about_test.moc"
