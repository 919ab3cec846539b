#include "gui/app/md_main.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "engine/common/settings.h"
#include "gui/about/frm_credits.h"
#include "gui/app/shk_icon.h"
#include "gui/common/floodbar.h"
#include "gui/common/tool_window.h"
#include "gui/lang/frm_idioma.h"
#include "gui/rom/frm_head_edit.h"
#include "gui/support/scripted.h"
#include "lang_fixture.h"
#include "vantorel/version.h"

using namespace vantorel::gui;
using vantorel::test::LanguageFolder;
using vantorel::test::languageText;
using vantorel::test::ScriptedPrompt;
Q_DECLARE_METATYPE(vantorel::gui::ToolId)

namespace {

// Controls a user reads or works: what must neither overlap another nor leave its frame.
bool isControl(QWidget* w) {
    return qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QAbstractItemView*>(w) || qobject_cast<QGroupBox*>(w);
}

// Overlapping controls and controls cut off by their parent, by name, in `root`.
QStringList layoutFaults(QWidget* root) {
    QList<QWidget*> controls;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (isControl(w) && w->isVisible() && !w->objectName().startsWith("qt_") &&
            !(w->parentWidget() && qobject_cast<QAbstractItemView*>(w->parentWidget()->parentWidget())))
            controls << w;
    QStringList faults;
    const auto place = [root](QWidget* w) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); };
    for (QWidget* w : controls) {
        if (!QRect(QPoint(0, 0), w->parentWidget()->size()).contains(w->geometry()))
            faults << w->objectName() + " cut off";
        for (QWidget* other : controls)
            if (other < w && !w->isAncestorOf(other) && !other->isAncestorOf(w) &&
                place(w).intersects(place(other)))
                faults << w->objectName() + " over " + other->objectName();
    }
    return faults;
}

// The tool in view, or -1; more than one in view is wrong too (-2).
int shownTool(mdMain& w) {
    int visible = -1;
    for (ToolId id : {ToolId::Convert, ToolId::HeadEdit, ToolId::Patch, ToolId::Launcher, ToolId::MakePatch,
                      ToolId::Collection}) {
        QMdiSubWindow* sub = w.toolSubWindow(id);
        if (sub && sub->isVisible()) {
            if (visible != -1) return -2;
            visible = static_cast<int>(id);
        }
    }
    return visible;
}

void clickIcon(mdMain& w, const char* name) {
    QTest::mouseClick(w.findChild<shkIcon*>(name), Qt::LeftButton, {}, QPoint(40, 20));
}

template <typename T>
T* field(ToolWindow* tool, const char* name) {
    return tool ? tool->findChild<T*>(QLatin1String(name)) : nullptr;
}

// A header the editor accepts, with a correct checksum (or not).
QByteArray headerImage(bool goodChecksum = true) {
    QByteArray b(0x300, '\0');
    b.replace(0x100, 16, "SEGA MEGA DRIVE ");
    b[0x200] = '\x12';
    b[0x201] = '\x34';
    b[0x18E] = goodChecksum ? '\x12' : '\x00';
    b[0x18F] = goodChecksum ? '\x34' : '\x00';
    return b;
}

QString putFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(data);
    return path;
}

struct Fixture {
    LanguageFolder lang;
    ScriptedPrompt prompt;
    Fixture() {
        auto& st = appState();
        st.languageFile = lang.add("English.idi", languageText("EN"));
        st.catalogue.load(st.languageFile.toStdString());
        st.ownWindowClosed = false;
        // An emulator is set up, so the launcher opens without sending the user to its setup.
        (void)writeSetting(vantorel::settings::section::Emuladores, vantorel::settings::key::Gens,
                           QStringLiteral("/nonexistent/gens"));
    }
    // The English file the program ships, for tests that read its real texts and mnemonics.
    void useShippedEnglish() {
        auto& st = appState();
        st.languageFile = vantorel::test::sourceLangFile("English");
        st.catalogue.load(st.languageFile.toStdString());
    }
};

const QString kVersion = QString::fromLatin1(vantorel::kVersionText);

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void controlsMenuAndTitle() {
        Fixture fx;
        mdMain w;
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("mdMain"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Vantorel"));
        for (const char* name : {"picStatus", "fbStatus", "lblStatus", "picBar", "pHeader", "cmdTools",
                                 "shConvert", "shEdit", "shIPS", "shMake", "shRun", "shCollection"})
            QVERIFY2(w.findChild<QWidget*>(name), name);
        QCOMPARE(w.findChild<shkIcon*>("shConvert")->text(), QStringLiteral("EN convert"));
        QCOMPARE(w.findChild<shkIcon*>("shRun")->text(), QStringLiteral("EN run"));
        QCOMPARE(w.findChild<QWidget*>("cmdTools")->property("text").toString(), QStringLiteral("EN tools"));
        QCOMPARE(w.findChild<QMenu*>("mnuArch")->title(), QStringLiteral("EN file"));
        QCOMPARE(w.findChild<QMenu*>("mnuAyuda")->title(), QStringLiteral("EN help"));

        // Entries by position, with their pictures; the separator stays a line whatever the file says.
        const QList<QAction*> arch = w.findChild<QMenu*>("mnuArch")->actions();
        QCOMPARE(arch.size(), 3);
        QCOMPARE(arch[0]->objectName(), QStringLiteral("mnuArchIdioma"));
        QCOMPARE(arch[0]->text(), QStringLiteral("EN language"));
        QVERIFY(!arch[0]->icon().isNull());
        QCOMPARE(arch[1]->objectName(), QStringLiteral("ID_SEPARATOR"));
        QVERIFY(arch[1]->isSeparator());
        QCOMPARE(arch[1]->text(), QStringLiteral("-"));
        QCOMPARE(arch[2]->objectName(), QStringLiteral("mnuArchQuit"));
        QVERIFY(!arch[2]->icon().isNull());
        const QList<QAction*> ayuda = w.findChild<QMenu*>("mnuAyuda")->actions();
        QCOMPARE(ayuda.size(), 1);
        QCOMPARE(ayuda[0]->text(), QStringLiteral("EN about"));
        QVERIFY(!ayuda[0]->icon().isNull());

        // It grows from its first size, which is also the least it takes.
        QCOMPARE(w.size(), QSize(760, 728));
        QCOMPARE(w.minimumSize(), QSize(760, 728));
        QVERIFY(!(w.windowFlags() & Qt::CustomizeWindowHint));
        w.resize(QSize(860, 828));
        QCOMPARE(w.size(), QSize(860, 828));
        w.resize(QSize(500, 500));
        QCOMPARE(w.size(), QSize(760, 728));

        // The icons and the progress bar wear the bar's font.
        const QFont barFont = w.findChild<QWidget*>("picBar")->font();
        QCOMPARE(w.findChild<shkIcon*>("shIPS")->font(), barFont);
        QCOMPARE(w.findChild<FloodBar*>("fbStatus")->font(), barFont);
        QVERIFY(!w.findChild<FloodBar*>("fbStatus")->isVisible());
        QCOMPARE(fx.prompt.messages.size(), 0);
    }

    // The Tools menu lists the bar's tools in the bar's order, between File and Help, each
    // with its mnemonic and with Ctrl and its number.
    void toolsMenuFollowsTheBar_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Spanish") << "Espanol";
    }

    void toolsMenuFollowsTheBar() {
        QFETCH(QString, language);
        Fixture fx;
        auto& st = appState();
        st.languageFile = vantorel::test::sourceLangFile(language);
        st.catalogue.load(st.languageFile.toStdString());
        mdMain w;
        QStringList menus;
        for (QAction* a : w.menuBar()->actions()) {
            menus << a->menu()->objectName();
            QVERIFY2(a->text().count('&') == 1, qPrintable(a->text()));
        }
        QCOMPARE(menus, (QStringList{"mnuArch", "mnuTools", "mnuAyuda"}));

        const QList<shkIcon*> icons = w.findChild<QWidget*>("picBar")->findChildren<shkIcon*>();
        const QList<QAction*> entries = w.findChild<QMenu*>("mnuTools")->actions();
        QCOMPARE(entries.size(), icons.size());
        QString letters;
        for (int i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i]->objectName(), "mnuTools" + icons[i]->objectName().mid(2));
            QCOMPARE(entries[i]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
            const QString text = entries[i]->text();
            QVERIFY2(text.count('&') == 1 && !text.endsWith('&'), qPrintable(text));
            letters += text.at(text.indexOf('&') + 1).toLower();
            QVERIFY(!entries[i]->icon().isNull());
        }
        for (const QChar c : letters) QCOMPARE(letters.count(c), 1);  // no two entries share a letter
    }

    void ctrlNumberOpensTheTool_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<ToolId>("tool");
        QTest::newRow("Ctrl+1") << 1 << ToolId::Convert;
        QTest::newRow("Ctrl+2") << 2 << ToolId::HeadEdit;
        QTest::newRow("Ctrl+3") << 3 << ToolId::Patch;
        QTest::newRow("Ctrl+4") << 4 << ToolId::MakePatch;
        QTest::newRow("Ctrl+5") << 5 << ToolId::Launcher;
        QTest::newRow("Ctrl+6") << 6 << ToolId::Collection;
    }

    void ctrlNumberOpensTheTool() {
        QFETCH(int, number);
        QFETCH(ToolId, tool);
        Fixture fx;
        mdMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key(Qt::Key_0 + number), Qt::ControlModifier);
        QCOMPARE(shownTool(w), int(tool));
        // From inside another tool as well.
        const ToolId other = tool == ToolId::Convert ? ToolId::Launcher : ToolId::Convert;
        w.openTool(other);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_0 + number), Qt::ControlModifier);
        QCOMPARE(shownTool(w), int(tool));
        QCOMPARE(fx.prompt.messages.size(), 0);
    }

    // Typing after Ctrl+N goes into the tool: its first control has the keyboard, and a tool
    // shown again gives it back to the control last used in it.
    void openedToolHasTheKeyboard_data() { ctrlNumberOpensTheTool_data(); }

    void openedToolHasTheKeyboard() {
        QFETCH(int, number);
        QFETCH(ToolId, tool);
        Fixture fx;
        mdMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key(Qt::Key_0 + number), Qt::ControlModifier);
        QWidget* toolWindow = w.tool(tool);
        QVERIFY(toolWindow);
        QWidget* first = QApplication::focusWidget();
        QVERIFY(first);
        QVERIFY2(first != toolWindow && toolWindow->isAncestorOf(first), qPrintable(first->objectName()));
        // Nothing of the tool comes before it in the Tab order.
        QWidget* before = first->previousInFocusChain();
        while (before != toolWindow && toolWindow->isAncestorOf(before) &&
               !((before->focusPolicy() & Qt::TabFocus) && before->isEnabled() && before->isVisible()))
            before = before->previousInFocusChain();
        QVERIFY2(before == toolWindow || !toolWindow->isAncestorOf(before), qPrintable(before->objectName()));

        QTest::keyClick(first, Qt::Key_Tab);
        QWidget* second = QApplication::focusWidget();
        QVERIFY(second != first && toolWindow->isAncestorOf(second));
        const ToolId other = tool == ToolId::Convert ? ToolId::Launcher : ToolId::Convert;
        w.openTool(other);
        QVERIFY(!toolWindow->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_0 + number), Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), second);
    }

    // Tab reaches the bar; the arrows move along it, Enter or Space opens the icon's tool.
    void barFromTheKeyboard_data() {
        QTest::addColumn<QList<int>>("arrows");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<ToolId>("tool");
        QTest::newRow("space on the first")
            << QList<int>{} << int(Qt::Key_Space) << "shConvert" << ToolId::Convert;
        QTest::newRow("down, down, enter")
            << QList<int>{Qt::Key_Down, Qt::Key_Down} << int(Qt::Key_Return) << "shIPS" << ToolId::Patch;
        QTest::newRow("right, keypad enter")
            << QList<int>{Qt::Key_Right} << int(Qt::Key_Enter) << "shEdit" << ToolId::HeadEdit;
        QTest::newRow("up at the top stays")
            << QList<int>{Qt::Key_Up, Qt::Key_Left} << int(Qt::Key_Space) << "shConvert" << ToolId::Convert;
        QTest::newRow("to the last and back one")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down,
                          Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}
            << int(Qt::Key_Return) << "shRun" << ToolId::Launcher;
    }

    void barFromTheKeyboard() {
        QFETCH(QList<int>, arrows);
        QFETCH(int, key);
        QFETCH(QString, focused);
        QFETCH(ToolId, tool);
        Fixture fx;
        mdMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Tab round the window until the first icon has the keyboard.
        for (int i = 0; i < 20 && QApplication::focusWidget() != w.findChild<QWidget*>("shConvert"); ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.findChild<QWidget*>("shConvert"));
        for (int arrow : arrows) QTest::keyClick(QApplication::focusWidget(), Qt::Key(arrow));
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QCOMPARE(shownTool(w), -1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(shownTool(w), int(tool));
    }

    // The icon with the keyboard shows it.
    void focusedIconIsMarked() {
        Fixture fx;
        mdMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* icon = w.findChild<shkIcon*>("shEdit");
        w.findChild<shkIcon*>("shConvert")->setFocus(Qt::TabFocusReason);
        const QImage plain = icon->grab().toImage();
        icon->setFocus(Qt::TabFocusReason);
        QVERIFY(icon->hasFocus());
        const QImage marked = icon->grab().toImage();
        QVERIFY(plain != marked);
        w.findChild<shkIcon*>("shConvert")->setFocus(Qt::TabFocusReason);
        QCOMPARE(icon->grab().toImage(), plain);
    }

    // A larger window gives each tool the room: its path boxes and lists grow, nothing
    // overlaps or leaves its frame.
    void toolsGrowWithTheWindow_data() {
        QTest::addColumn<ToolId>("tool");
        QTest::addColumn<QStringList>("wider");
        QTest::addColumn<QStringList>("taller");
        QTest::addColumn<QStringList>("sameHeight");  // frames that have nothing to gain from height
        const QStringList lists{"lsOrgSmd", "lsDstBin", "lsOrgBin", "lsDstSmd"};
        QTest::newRow("converter") << ToolId::Convert << lists << lists << QStringList{};
        QTest::newRow("header editor")
            << ToolId::HeadEdit << QStringList{"txFile", "txDomestic", "txOverseas"} << QStringList{}
            << QStringList{"fRom", "frmRhe"};
        QTest::newRow("patcher") << ToolId::Patch << QStringList{"txOrig", "txIPS", "txPatched"}
                                 << QStringList{} << QStringList{"fPatch"};
        QTest::newRow("patch maker") << ToolId::MakePatch << QStringList{"txOrig", "txMod", "txPatchOut"}
                                     << QStringList{} << QStringList{"fMake"};
        QTest::newRow("launcher") << ToolId::Launcher << QStringList{"txRom"} << QStringList{}
                                  << QStringList{"fRom", "fEmus"};
        QTest::newRow("collection") << ToolId::Collection << QStringList{"txDat", "txFolder", "grdResult"}
                                    << QStringList{"grdResult"} << QStringList{};
    }

    void toolsGrowWithTheWindow() {
        QFETCH(ToolId, tool);
        QFETCH(QStringList, wider);
        QFETCH(QStringList, taller);
        QFETCH(QStringList, sameHeight);
        Fixture fx;
        fx.useShippedEnglish();
        mdMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.openTool(tool);
        ToolWindow* t = w.tool(tool);
        QMdiSubWindow* sub = w.toolSubWindow(tool);
        const auto sizeOf = [t](const QString& name) {
            QWidget* c = t->findChild<QWidget*>(name);
            return c ? c->size() : QSize();
        };
        QMap<QString, QSize> before;
        for (const QString& name : wider + taller + sameHeight) before[name] = sizeOf(name);
        QCOMPARE(layoutFaults(t), QStringList());

        w.resize(w.size() + QSize(500, 300));
        QTRY_COMPARE(sub->size(), sub->mdiArea()->viewport()->size());
        for (const QString& name : wider)
            QVERIFY2(sizeOf(name).width() >= before[name].width() + 200, qPrintable(name));
        for (const QString& name : taller)
            QVERIFY2(sizeOf(name).height() >= before[name].height() + 40, qPrintable(name));
        for (const QString& name : sameHeight) QCOMPARE(sizeOf(name).height(), before[name].height());
        // The converter's four lists share the height.
        if (tool == ToolId::Convert)
            for (const QString& name : taller)
                QVERIFY(std::abs(sizeOf(name).height() - sizeOf(taller[0]).height()) <= 2);
        QCOMPARE(layoutFaults(t), QStringList());
        QCOMPARE(layoutFaults(&w), QStringList());

        w.showMaximized();
        QTRY_VERIFY(w.isMaximized());
        QTRY_COMPARE(sub->size(), sub->mdiArea()->viewport()->size());
        QCOMPARE(layoutFaults(&w), QStringList());
    }

    // The window comes back where and as large as it was left, maximised or not; the
    // settings it shares the file with stay.
    void placeIsRemembered_data() {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }

    void placeIsRemembered() {
        QFETCH(bool, maximized);
        Fixture fx;
        const QString romDir = QStringLiteral("/games/md/");
        (void)writeSetting(vantorel::settings::section::ROMs, vantorel::settings::key::Directorio, romDir);
        const QRect chosen(10, 20, 780, 760);  // within the test screen (800 x 800)
        {
            mdMain w;
            w.setGeometry(chosen);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            if (maximized) {
                w.showMaximized();
                QTRY_VERIFY(w.isMaximized());
            }
            fx.prompt.answers = {PromptAnswer::Yes, PromptAnswer::Ok};
            QVERIFY(w.close());
        }
        QCOMPARE(settingValue(vantorel::settings::section::ROMs, vantorel::settings::key::Directorio),
                 romDir);
        QCOMPARE(settingValue(vantorel::settings::section::Idioma, vantorel::settings::key::Idioma),
                 fx.lang.storedLanguage());
        mdMain again;
        QCOMPARE(again.isMaximized(), maximized);
        if (maximized) {
            again.show();
            QTRY_VERIFY(again.isMaximized());
            QCOMPARE(again.normalGeometry().size(), chosen.size());
        } else {
            QCOMPARE(again.geometry(), chosen);
        }
    }

    // A stored size below the least the window takes, or of nothing, is not used as it is.
    void damagedPlaceIsIgnored_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("too small") << "100"
                                   << "90" << QSize(760, 728);
        QTest::newRow("not numbers") << "wide"
                                     << "tall" << QSize(760, 728);
        QTest::newRow("larger") << "800"
                                << "750" << QSize(800, 750);
    }

    void damagedPlaceIsIgnored() {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QSize, expected);
        Fixture fx;
        using namespace vantorel::settings;
        (void)writeSetting(section::Window, key::Left, "10");
        (void)writeSetting(section::Window, key::Top, "10");
        (void)writeSetting(section::Window, key::Width, width);
        (void)writeSetting(section::Window, key::Height, height);
        mdMain w;
        QCOMPARE(w.size(), expected);
    }

    void statusLineTellsTheVersionOnLoad() {
        Fixture fx;
        mdMain w;
        QCOMPARE(w.findChild<QLabel*>("lblStatus")->text(), "EN ready " + kVersion);
    }

    // The status line shows AppMsg again only when the main window comes back from another
    // of the program's own windows. A tool's text survives its message boxes and choosers and
    // the user's trip to another program: it is what the user needs to read.
    void statusLineAfterReactivation_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");  // a regular expression
        QTest::newRow("launch failed, error box closed") << "launch"
                                                         << ".*No such file or directory \\(1002\\)$";
        QTest::newRow("ROM chosen in the launcher") << "browse"
                                                    << "^Ready to run .*/chosen\\.bin$";
        QTest::newRow("checksum question answered") << "checksum"
                                                    << "^Ready to edit .*/bad\\.bin$";
        QTest::newRow("back from another program") << "elsewhere"
                                                   << "^left by a tool$";
        QTest::newRow("about box closed") << "about"
                                          << "^Vantorel .* ready\\..*";
        QTest::newRow("language chooser cancelled") << "chooser"
                                                    << "^Vantorel .* ready\\..*";
        QTest::newRow("credits closed") << "credits"
                                        << "^Vantorel .* ready\\..*";
    }

    void statusLineAfterReactivation() {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        Fixture fx;
        fx.useShippedEnglish();
        QTemporaryDir dir;
        mdMain w;
        w.show();
        if (action == "launch") {
            clickIcon(w, "shRun");
            fx.prompt.answers = {PromptAnswer::Ok};
            QTest::mouseClick(field<QPushButton>(w.tool(ToolId::Launcher), "cmdGens"), Qt::LeftButton);
            QTRY_VERIFY(!w.working());
            QCOMPARE(fx.prompt.messages.size(), 1);
        } else if (action == "browse") {
            clickIcon(w, "shRun");
            fx.prompt.fileAnswers.push_back({dir.filePath("chosen.bin")});
            QTest::mouseClick(field<QToolButton>(w.tool(ToolId::Launcher), "cmdBrowse"), Qt::LeftButton);
        } else if (action == "checksum") {
            clickIcon(w, "shEdit");
            fx.prompt.answers = {PromptAnswer::No};
            w.tool(ToolId::HeadEdit)->takePath(putFile(dir.filePath("bad.bin"), headerImage(false)));
            QTRY_VERIFY(!w.working());
            QCOMPARE(fx.prompt.messages.size(), 1);
        } else if (action == "elsewhere") {
            SetStatusText("left by a tool");
        } else if (action == "about") {
            SetStatusText("left by a tool");
            w.findChild<QAction*>("mnuAyudaAcerca")->trigger();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "frmAcercaDe" && top->isVisible()) top->close();
        } else if (action == "chooser") {
            SetStatusText("left by a tool");
            frmIdioma chooser(false, fx.lang.folder(), &w);
            chooser.show();
            chooser.cancel();
        } else if (action == "credits") {
            SetStatusText("left by a tool");
            auto* credits = new frmCredits(&w);
            credits->show();
            credits->quit();
        }
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &activate);
        const QString status = w.findChild<QLabel*>("lblStatus")->text();
        QVERIFY2(QRegularExpression(expected).match(status).hasMatch(), qPrintable(status));
        QCOMPARE(fx.prompt.unexpected, 0);
    }

    // Quitting and switching language unload every tool: an unsaved header edit is asked
    // about first (Save / Discard / Cancel), and with nothing to lose nothing more is asked.
    void quitAndLanguageAskAboutUnsavedEdits_data() {
        QTest::addColumn<bool>("language");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<PromptAnswer>("answer");
        for (bool language : {false, true}) {
            const char* how = language ? "language" : "quit";
            QTest::addRow("%s, save", how) << language << true << PromptAnswer::Yes;
            QTest::addRow("%s, discard", how) << language << true << PromptAnswer::No;
            QTest::addRow("%s, cancel", how) << language << true << PromptAnswer::Cancel;
            QTest::addRow("%s, nothing edited", how) << language << false << PromptAnswer::Ok;
        }
    }
    void quitAndLanguageAskAboutUnsavedEdits() {
        QFETCH(bool, language);
        QFETCH(bool, edited);
        QFETCH(PromptAnswer, answer);
        using vantorel::lang::Msg;
        Fixture fx;
        QTemporaryDir dir;
        const QString path = putFile(dir.filePath("game.bin"), headerImage());
        mdMain w;
        w.show();
        w.openTool(ToolId::HeadEdit);
        auto* editor = qobject_cast<frmHeadEdit*>(w.tool(ToolId::HeadEdit));
        QVERIFY(editor);
        editor->LoadFromCmd(path);
        QTRY_VERIFY(!editor->busy());
        if (edited) QTest::keyClicks(field<QLineEdit>(editor, "txDomestic"), "EDIT");
        QSignalSpy switched(&w, &mdMain::languageCommand);

        QList<PromptAnswer> answers;
        if (!language) answers << PromptAnswer::Yes;  // exit?
        if (edited) answers << answer;
        if (answer == PromptAnswer::Yes) answers << PromptAnswer::Yes;  // overwrite?
        const bool goesOn = answer != PromptAnswer::Cancel;
        if (!language && goesOn) answers << PromptAnswer::Ok;  // good-bye
        for (PromptAnswer a : answers) fx.prompt.answers.push_back(a);
        if (language)
            w.findChild<QAction*>("mnuArchIdioma")->trigger();
        else
            w.close();

        QStringList asked;
        for (const MessageRequest& m : fx.prompt.messages) asked << m.text;
        QStringList expected;
        if (!language) expected << msg(Msg::WantExit);
        if (edited) expected << msg(Msg::UnsavedEdits, "%r", path);
        if (answer == PromptAnswer::Yes) expected << msg(Msg::OverwriteMSG);
        if (!language && goesOn) expected << msg(Msg::Goodbye);
        QCOMPARE(asked, expected);
        QCOMPARE(fx.prompt.unexpected, 0);
        if (language)
            QCOMPARE(switched.count(), goesOn ? 1 : 0);
        else
            QCOMPARE(w.isVisible(), !goesOn);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().mid(0x120, 4),
                 answer == PromptAnswer::Yes ? QByteArray("EDIT") : QByteArray(4, '\0'));
        if (!goesOn) {
            QCOMPARE(w.tool(ToolId::HeadEdit), editor);
            QCOMPARE(field<QLineEdit>(editor, "txDomestic")->text(), QStringLiteral("EDIT"));
        }
    }

    // The close box of the editor's frame asks too: Cancel keeps the frame and the edit,
    // Discard closes it for good.
    void frameCloseBoxAsksAboutUnsavedEdits() {
        using vantorel::lang::Msg;
        Fixture fx;
        QTemporaryDir dir;
        const QString path = putFile(dir.filePath("game.bin"), headerImage());
        mdMain w;
        w.show();
        w.openTool(ToolId::HeadEdit);
        auto* editor = qobject_cast<frmHeadEdit*>(w.tool(ToolId::HeadEdit));
        editor->LoadFromCmd(path);
        QTRY_VERIFY(!editor->busy());
        QTest::keyClicks(field<QLineEdit>(editor, "txDomestic"), "EDIT");
        QVERIFY(w.toolSubWindow(ToolId::HeadEdit)->windowTitle().endsWith(" *"));

        fx.prompt.answers = {PromptAnswer::Cancel};
        QVERIFY(!w.toolSubWindow(ToolId::HeadEdit)->close());
        QCOMPARE(w.tool(ToolId::HeadEdit), editor);
        QVERIFY(w.toolSubWindow(ToolId::HeadEdit)->isVisible());
        QCOMPARE(field<QLineEdit>(editor, "txDomestic")->text(), QStringLiteral("EDIT"));

        fx.prompt.answers = {PromptAnswer::No};
        QVERIFY(w.toolSubWindow(ToolId::HeadEdit)->close());
        QTRY_VERIFY(!w.tool(ToolId::HeadEdit));
        QCOMPARE(fx.prompt.messages.size(), 2);
        for (const MessageRequest& m : fx.prompt.messages)
            QCOMPARE(m.text, msg(Msg::UnsavedEdits, "%r", path));
        QCOMPARE(fx.prompt.unexpected, 0);
    }

    // Alt and the menu's letter opens it; Ctrl+Q quits through the exit question.
    void keyboardReachesTheMenuAndQuits() {
        Fixture fx;
        fx.useShippedEnglish();
        mdMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* file = w.findChild<QMenu*>("mnuArch");
        QCOMPARE(file->title(), QStringLiteral("&File"));
        QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(file->isVisible());
        file->close();

        fx.prompt.answers = {PromptAnswer::No};
        QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(fx.prompt.messages.size(), 1);
        QCOMPARE(fx.prompt.messages[0].text, msg(vantorel::lang::Msg::WantExit));
        QVERIFY(w.isVisible());
    }

    // A tool opened from its icon has the keyboard, and Ctrl+O brings its chooser: the one of
    // the file box the keyboard is in, else the tool's first.
    void ctrlOBrowsesInTheToolInView_data() {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("box");  // empty: wherever opening the tool left the keyboard
        QTest::addColumn<int>("title");
        using vantorel::lang::Msg;
        QTest::newRow("header editor") << "shEdit"
                                       << "" << int(Msg::LoadBinT);
        QTest::newRow("patcher") << "shIPS"
                                 << "" << int(Msg::SelRomBox);
        QTest::newRow("patcher, in the patch box") << "shIPS"
                                                   << "txIPS" << int(Msg::SelIPSBox);
        QTest::newRow("patch maker") << "shMake"
                                     << "" << int(Msg::SelRomBox);
        QTest::newRow("launcher") << "shRun"
                                  << "" << int(Msg::SelRomBox);
    }
    void ctrlOBrowsesInTheToolInView() {
        QFETCH(QString, icon);
        QFETCH(QString, box);
        QFETCH(int, title);
        Fixture fx;
        fx.useShippedEnglish();
        mdMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        clickIcon(w, icon.toLatin1().constData());
        if (!box.isEmpty()) {
            auto* edit = w.findChild<QLineEdit*>(box);
            QVERIFY(edit);
            edit->setFocus();
        }
        QWidget* keyboard = QApplication::focusWidget();
        QVERIFY(keyboard);
        fx.prompt.fileAnswers.push_back({});
        QTest::keyClick(keyboard, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(fx.prompt.fileRequests.size(), 1);
        QCOMPARE(fx.prompt.fileRequests[0].title, msg(static_cast<vantorel::lang::Msg>(title)));
    }

    // A tool's last word (a patch written, a batch's outcome) stays while that tool is in
    // view, and gives way to the program's own line when another tool comes up.
    void statusLineIsNotCarriedIntoTheNextTool() {
        Fixture fx;
        mdMain w;
        w.show();
        clickIcon(w, "shIPS");
        SetStatusText(QStringLiteral("Written /roms/out.bin"));
        clickIcon(w, "shIPS");
        QCOMPARE(w.findChild<QLabel*>("lblStatus")->text(), QStringLiteral("Written /roms/out.bin"));
        clickIcon(w, "shEdit");
        QCOMPARE(w.findChild<QLabel*>("lblStatus")->text(), "EN ready " + kVersion);
    }

    void hostCallsReachTheStatusArea() {
        Fixture fx;
        mdMain w;
        w.show();
        QCOMPARE(&host(), static_cast<ShellHost*>(&w));
        auto* bar = w.findChild<FloodBar*>("fbStatus");
        w.setProgressVisible(true);
        QVERIFY(bar->isVisible());
        ShowProgress(200, 50, "working", true);
        QCOMPARE(bar->max(), 200);
        QCOMPARE(bar->value(), 50);
        QCOMPARE(bar->text(), QStringLiteral("working"));
        QVERIFY(bar->mosPct());
        w.setProgressVisible(false);
        QVERIFY(!bar->isVisible());
        QCOMPARE(w.dialogParent(), &w);
    }

    void hostIsReleasedWithTheWindow() {
        Fixture fx;
        auto* w = new mdMain;
        QCOMPARE(&host(), static_cast<ShellHost*>(w));
        delete w;
        QVERIFY(&host() != static_cast<ShellHost*>(w));
        SetStatusText("no window: nothing happens");
    }

    void iconsOpenOneToolAtATime() {
        Fixture fx;
        mdMain w;
        w.show();
        clickIcon(w, "shConvert");
        QCOMPARE(shownTool(w), int(ToolId::Convert));
        QPointer<ToolWindow> convert = w.tool(ToolId::Convert);
        convert->acceptFiles({"/roms/kept.bin"});

        clickIcon(w, "shEdit");
        QCOMPARE(shownTool(w), int(ToolId::HeadEdit));
        clickIcon(w, "shIPS");
        QCOMPARE(shownTool(w), int(ToolId::Patch));
        clickIcon(w, "shMake");
        QCOMPARE(shownTool(w), int(ToolId::MakePatch));
        QCOMPARE(w.tool(ToolId::MakePatch)->objectName(), QStringLiteral("frmMakePatch"));
        clickIcon(w, "shRun");
        QCOMPARE(shownTool(w), int(ToolId::Launcher));

        clickIcon(w, "shConvert");
        QCOMPARE(shownTool(w), int(ToolId::Convert));  // the same, hidden meanwhile, with its state
        QCOMPARE(w.tool(ToolId::Convert), convert.data());
        QCOMPARE(field<QListWidget>(convert, "lsOrgBin")->count(), 1);
        clickIcon(w, "shConvert");  // again: hidden and shown, still the same
        QCOMPARE(w.tool(ToolId::Convert), convert.data());
        QCOMPARE(w.findChildren<QMdiSubWindow*>().size(), 5);
        QCOMPARE(fx.prompt.messages.size(), 0);
    }

    void unloadedToolIsBuiltAnew_data() {
        QTest::addColumn<bool>("titleBarClose");
        QTest::newRow("tool's own close button") << false;
        QTest::newRow("title bar close box") << true;
    }

    void unloadedToolIsBuiltAnew() {
        QFETCH(bool, titleBarClose);
        Fixture fx;
        mdMain w;
        w.show();
        clickIcon(w, "shRun");
        QPointer<ToolWindow> first = w.tool(ToolId::Launcher);
        field<QLineEdit>(first, "txRom")->setText("old");
        SetStatusText("a launch");
        if (titleBarClose)
            w.toolSubWindow(ToolId::Launcher)->close();
        else
            QTest::mouseClick(field<QPushButton>(first, "cmdExit"), Qt::LeftButton);
        // Every way out unloads the same way.
        QCOMPARE(w.findChild<QLabel*>("lblStatus")->text(), "EN ready " + kVersion);
        // At once, before the old one is gone: the setup window reopens the launcher so.
        w.Launcher_();
        ToolWindow* second = w.tool(ToolId::Launcher);
        QVERIFY(second && second != first);
        QCOMPARE(field<QLineEdit>(second, "txRom")->text(), QString());
        QTRY_VERIFY(!first);
        QCOMPARE(shownTool(w), int(ToolId::Launcher));
    }

    void commandLine_data() {
        QTest::addColumn<QString>("commandLine");  // %d: a folder holding game.bin and x.smd
        QTest::addColumn<int>("tool");             // -1: none
        QTest::addColumn<QString>("path");         // what the tool took, %d as above
        const int none = -1;
        QTest::newRow("empty") << "" << none << "";
        QTest::newRow("/c") << "/c" << int(ToolId::Convert) << "";
        QTest::newRow("/P") << "/P" << int(ToolId::Patch) << "";
        QTest::newRow("/h with path") << "/h %d/game.bin" << int(ToolId::HeadEdit) << "%d/game.bin";
        QTest::newRow("/h quoted path") << "/h \"%d/game.bin\"" << int(ToolId::HeadEdit) << "%d/game.bin";
        QTest::newRow("/h relative path") << "/h game.bin" << int(ToolId::HeadEdit) << "%d/game.bin";
        QTest::newRow("/l quoted path") << "/l \"%d/x.smd\"" << int(ToolId::Launcher) << "%d/x.smd";
        QTest::newRow("/l relative path") << "/l x.smd" << int(ToolId::Launcher) << "%d/x.smd";
        QTest::newRow("/h alone") << "/h" << int(ToolId::HeadEdit) << "";
        QTest::newRow("/h and a blank") << "/h " << int(ToolId::HeadEdit) << "";
        QTest::newRow("/c ignores a path") << "/c /x.bin" << int(ToolId::Convert) << "";
        QTest::newRow("unknown switch") << "/x foo" << none << "";
        QTest::newRow("bare path") << "C:\\roms\\game.bin" << none << "";
        // A path named alone is no switch, though it starts like /p or /h: existing or not,
        // a file or a folder.
        QTest::newRow("bare existing path") << "/proc/version" << none << "";
        QTest::newRow("bare existing folder") << "%d" << none << "";
        QTest::newRow("bare missing path") << "/home/nobody/missing.bin" << none << "";
        QTest::newRow("/p then existing path") << "/p /proc/version" << int(ToolId::Patch) << "";
    }

    // The program starts in %d; the tools make the ROM folder current before the command
    // line is read, as they do in the real order.
    void commandLine() {
        QFETCH(QString, commandLine);
        QFETCH(int, tool);
        QFETCH(QString, path);
        Fixture fx;
        QTemporaryDir start, roms;
        putFile(start.filePath("game.bin"), headerImage());
        putFile(start.filePath("x.smd"), "x");
        (void)writeSetting(vantorel::settings::section::ROMs, vantorel::settings::key::Directorio,
                           roms.path() + "/");
        commandLine.replace("%d", start.path());
        path.replace("%d", start.path());
        const QString before = QDir::currentPath();
        QDir::setCurrent(roms.path());
        mdMain w(commandLine, start.path());
        w.show();
        w.ParseCommand();
        QCOMPARE(shownTool(w), tool);
        if (tool < 0) QCOMPARE(w.findChildren<QMdiSubWindow*>().size(), 0);
        if (tool == int(ToolId::HeadEdit)) {
            auto* editor = static_cast<frmHeadEdit*>(w.tool(ToolId::HeadEdit));
            QTRY_VERIFY(!editor->busy());
            QCOMPARE(editor->romPath(), path);
        }
        if (tool == int(ToolId::Launcher))
            QCOMPARE(field<QLineEdit>(w.tool(ToolId::Launcher), "txRom")->text(), path);
        QDir::setCurrent(before);
        QCOMPARE(fx.prompt.messages.size(), 0);
    }

    void showInLauncherHandsThePathOver() {
        Fixture fx;
        mdMain w;
        w.show();
        clickIcon(w, "shEdit");
        ShowInLauncher("/roms/patched.bin");
        QCOMPARE(shownTool(w), int(ToolId::Launcher));
        QCOMPARE(field<QLineEdit>(w.tool(ToolId::Launcher), "txRom")->text(),
                 QStringLiteral("/roms/patched.bin"));
        QVERIFY(!w.toolSubWindow(ToolId::HeadEdit)->isVisible());
    }

    void droppedFilesOpenTheToolThatFits_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<ToolId>("tool");
        QTest::newRow("smd image") << QStringList{"game.smd"} << ToolId::Convert;
        QTest::newRow("smd in capitals") << QStringList{"GAME.SMD"} << ToolId::Convert;
        QTest::newRow("patch") << QStringList{"fix.ips"} << ToolId::Patch;
        QTest::newRow("image with its patch") << QStringList{"game.bin", "fix.IPS"} << ToolId::Patch;
        QTest::newRow("a BPS patch") << QStringList{"translation.bps"} << ToolId::Patch;
        QTest::newRow("bin image") << QStringList{"game.bin"} << ToolId::HeadEdit;
        QTest::newRow("any other file") << QStringList{"notes.txt"} << ToolId::HeadEdit;
        QTest::newRow("smd with a bin") << QStringList{"a.smd", "b.bin"} << ToolId::HeadEdit;
    }

    void droppedFilesOpenTheToolThatFits() {
        QFETCH(QStringList, names);
        QFETCH(ToolId, tool);
        Fixture fx;
        QTemporaryDir dir;
        QStringList paths;
        QList<QUrl> urls;
        for (const QString& name : names) {
            // A patch is known by what it holds.
            const bool patch = name.endsWith(".ips", Qt::CaseInsensitive) || name.endsWith(".bps");
            paths << putFile(dir.filePath(name), patch ? QByteArray("PATCHEOF") : headerImage());
            urls << QUrl::fromLocalFile(paths.last());
        }
        mdMain w;
        w.show();
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        QCOMPARE(shownTool(w), int(tool));
        ToolWindow* opened = w.tool(tool);
        switch (tool) {
            case ToolId::Convert:
                QCOMPARE(field<QListWidget>(opened, "lsOrgSmd")->item(0)->text(), paths.first());
                break;
            case ToolId::Patch:
                QVERIFY(paths.contains(field<QLineEdit>(opened, "txIPS")->text()));
                break;
            case ToolId::HeadEdit:
                QTRY_VERIFY(!static_cast<frmHeadEdit*>(opened)->busy());
                QCOMPARE(static_cast<frmHeadEdit*>(opened)->romPath(), paths.first());
                break;
            case ToolId::Launcher:
            case ToolId::MakePatch:  // drops on the main window go to the other tools
            case ToolId::Collection:
                break;
        }
    }

    void dropOfNoFileOpensNothing() {
        Fixture fx;
        mdMain w;
        w.show();
        QMimeData mime;
        mime.setText("just text");
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(shownTool(w), -1);
    }

    void aboutEntryOpensTheAboutBox() {
        Fixture fx;
        mdMain w;
        w.show();
        w.findChild<QAction*>("mnuAyudaAcerca")->trigger();
        QPointer<QWidget> about;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frmAcercaDe" && top->isVisible()) about = top;
        QVERIFY(about);
        QCOMPARE(about->windowModality(), Qt::ApplicationModal);
        about->close();
        QTRY_VERIFY(!about);  // deleted when closed
    }
};

QTEST_MAIN(MainWindowTest)
#include "md_main.moc"
