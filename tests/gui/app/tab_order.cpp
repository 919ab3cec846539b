// The keyboard visits each window's controls in the order the eye reads them.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "engine/common/settings.h"
#include "gui/about/frm_acerca_de.h"
#include "gui/about/link_label.h"
#include "gui/app/md_main.h"
#include "gui/collection/frm_collection.h"
#include "gui/convert/frm_rom_conv.h"
#include "gui/lang/app_state.h"
#include "gui/lang/frm_idioma.h"
#include "gui/launcher/frm_launcher.h"
#include "gui/launcher/frm_setup.h"
#include "gui/patch/frm_ips_patcher.h"
#include "gui/patch/frm_make_patch.h"
#include "gui/rom/frm_head_edit.h"
#include "gui/support/scripted.h"

using namespace vantorel;
using namespace vantorel::gui;

namespace {

// The names of the controls Tab reaches, from the window round to where it began; members
// of an indexed group carry their index ("chkDev3").
QStringList tabOrder(QWidget* window) {
    QStringList names;
    QWidget* w = window->nextInFocusChain();
    for (int guard = 0; w != window && guard < 500; ++guard, w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(window) ||
            !w->isEnabled())
            continue;
        QString name = w->objectName();
        if (name.isEmpty()) name = QString::fromLatin1(w->metaObject()->className());
        const QVariant index = w->property("index");
        if (index.isValid()) name += QString::number(index.toInt());
        names << name;
    }
    return names;
}

// Controls that take input, as opposed to what only shows something.
bool isInput(QWidget* w) {
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) ||
           (qobject_cast<QLabel*>(w) && (w->focusPolicy() & Qt::TabFocus));
}

bool holdsInput(QWidget* w, QWidget* window) {
    if (!w->isVisibleTo(window) || !w->isEnabled()) return false;
    if (isInput(w)) return true;
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (holdsInput(c, window)) return true;
    return false;
}

// Every enabled input in the order the eye reads the window: block by block, each block's
// rows from the top, each row from the left. Blocks side by side are read left to right.
void readInto(QWidget* container, QWidget* window, const QStringList& notInputs, QStringList& out) {
    QList<QWidget*> parts;
    for (QWidget* c : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (holdsInput(c, window) && !notInputs.contains(c->objectName())) parts << c;
    std::sort(parts.begin(), parts.end(),
              [](QWidget* a, QWidget* b) { return a->geometry().center().y() < b->geometry().center().y(); });
    QList<QList<QWidget*>> rows;
    for (QWidget* w : parts) {
        const QRect g = w->geometry();
        if (!rows.isEmpty() && g.top() < rows.last().first()->geometry().bottom() &&
            g.center().y() > rows.last().first()->geometry().top())
            rows.last() << w;
        else
            rows.append({w});
    }
    for (QList<QWidget*>& row : rows) {
        std::sort(row.begin(), row.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        for (QWidget* w : row) {
            if (isInput(w)) {
                QString name = w->objectName();
                const QVariant index = w->property("index");
                if (index.isValid()) name += QString::number(index.toInt());
                out << name;
            } else {
                readInto(w, window, notInputs, out);
            }
        }
    }
}

QStringList readingOrder(QWidget* window, const QStringList& notInputs = {}) {
    QStringList out;
    readInto(window, window, notInputs, out);
    return out;
}

QStringList range(const QString& name, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) out << name + QString::number(i);
    return out;
}

}  // namespace

class TabOrderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        test::useLanguage();
        (void)writeSetting(settings::section::Emuladores, settings::key::Gens, "/g/gens");
    }

    void headerEditor() {
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        QByteArray image(0x300, '\0');
        image.replace(0x100, 4, "SEGA");
        QFile f(dir.filePath("g.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(image);
        f.close();
        frmHeadEdit editor;
        editor.show();
        prompt.answers = {PromptAnswer::No};  // its checksum is wrong: decline
        editor.LoadFromCmd(dir.filePath("g.bin"));
        QTRY_VERIFY(!editor.busy());
        const QStringList expected =
            QStringList{"cmdBrowse",  "txDestination", "txCopyRight",  "txDomestic",   "txOverseas",
                        "tcMainCode", "txComment",     "chkLicModel0", "chkLicModel1", "chkJapNTSC",
                        "chkJapPAL",  "chkOVNTSC",     "chkOVPAL"} +
            range("chkDev", 14) + QStringList{"cmdRec", "cmdRecComo", "cmdPlay", "cmdExit"};
        QCOMPARE(tabOrder(&editor), expected);
    }

    void converter() {
        frmRomConv conv;
        conv.show();
        QCOMPARE(tabOrder(&conv), (QStringList{"cmdSelOrgSMD", "lsOrgSmd", "cmdSelDestBIN", "lsDstBin",
                                               "cmdSMD2BIN", "cmdSelOrgBIN", "lsOrgBin", "cmdSelDestSMD",
                                               "lsDstSmd", "cmdBIN2SMD", "cmdRunOut"}));
    }

    void patcher() {
        frmIPSPatcher patcher;
        patcher.show();
        QCOMPARE(tabOrder(&patcher), (QStringList{"txOrig", "cmdOrig", "txIPS", "cmdIPS", "cmdAddPatches",
                                                  "txPatched", "cmdPatched", "chkFixChecksum", "chkFixRomEnd",
                                                  "chkData", "cmdPatch", "cmdClose"}));
    }

    void launcher() {
        frmLauncher launcher;
        launcher.show();
        QCOMPARE(tabOrder(&launcher), (QStringList{"txRom", "cmdBrowse", "cmdGens", "cmdSetup", "cmdExit"}));
    }

    void setup() {
        QWidget owner;
        frmLauncher launcher;
        frmSetup setup(&launcher, &owner);
        setup.show();
        QStringList expected;
        for (const char* emu :
             {"RomPath", "GensPath", "KegaPath", "AgesPath", "XegaPath", "DGenPath", "OtroPath"})
            expected << QStringLiteral("tx") + emu;
        const QStringList order = tabOrder(&setup);
        QStringList fields;
        for (const QString& n : order)
            if (n.startsWith("tx") && n.endsWith("Path")) fields << n;
        QCOMPARE(fields, expected);
        // Each field's chooser button follows it at once.
        for (const QString& field : expected) {
            const QString look = field == "txRomPath" ? QStringLiteral("cLookRomDir")
                                                      : "cLook" + field.mid(2, field.size() - 6);
            QCOMPARE(order.indexOf(look), order.indexOf(field) + 1);
        }
        QCOMPARE(order.mid(order.size() - 2), (QStringList{"IDOK", "IDCANCEL"}));
    }

    // Tab visits every enabled input of each window, each once, in reading order.
    void everyInputInReadingOrder_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("notInputs");
        for (const char* w : {"frmRomConv", "frmIPSPatcher", "frmIPSPatcher, a patch list and an SMD image",
                              "frmMakePatch", "frmLauncher", "frmSetup", "frmSetup, other emulator",
                              "frmIdioma", "frmAcercaDe", "frmHeadEdit", "frmCollection"})
            QTest::newRow(w) << QString::fromLatin1(w) << QStringList{};
        // The bar's heading only names the bar.
        QTest::newRow("mdMain") << "mdMain" << QStringList{"cmdTools"};
        QTest::newRow("mdMain, a tool open") << "mdMain, a tool open" << QStringList{"cmdTools"};
    }

    void everyInputInReadingOrder() {
        QFETCH(QString, window);
        QFETCH(QStringList, notInputs);
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        QWidget owner;
        frmLauncher launcher;
        std::unique_ptr<QWidget> w;
        if (window == "frmRomConv") {
            w = std::make_unique<frmRomConv>();
        } else if (window.startsWith("frmIPSPatcher")) {
            auto patcher = std::make_unique<frmIPSPatcher>();
            patcher->findChild<QAbstractButton*>("chkData")->click();  // the extra chunk's box and button too
            if (window.contains("list")) {
                // The copier's header marks and one whole block.
                QByteArray smd(512 + 16384, '\0');
                smd[1] = 3;
                smd[8] = char(0xAA);
                smd[9] = char(0xBB);
                QFile f(dir.filePath("g.smd"));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(smd);
                f.close();
                patcher->findChild<QLineEdit*>("txOrig")->setText(f.fileName());
                patcher->addPatches({dir.filePath("a.ips"), dir.filePath("b.ips")});
            }
            w = std::move(patcher);
        } else if (window == "frmMakePatch") {
            w = std::make_unique<frmMakePatch>();
        } else if (window == "frmCollection") {
            w = std::make_unique<frmCollection>();
        } else if (window == "frmLauncher") {
            w = std::make_unique<frmLauncher>();
        } else if (window.startsWith("frmSetup")) {
            w = std::make_unique<frmSetup>(&launcher, &owner);
            if (window.contains("other")) {
                w->findChild<QLineEdit*>("txOtroPath")->setText("/g/other");
                w->findChild<QAbstractButton*>("optByKeys")->click();
            }
        } else if (window == "frmIdioma") {
            w = std::make_unique<frmIdioma>(false, QFileInfo(test::sourceLangFile("English")).path());
        } else if (window == "frmAcercaDe") {
            w = std::make_unique<frmAcercaDe>();
        } else if (window == "frmHeadEdit") {
            QByteArray image(0x300, '\0');
            image.replace(0x100, 4, "SEGA");
            QFile f(dir.filePath("g.bin"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(image);
            f.close();
            auto editor = std::make_unique<frmHeadEdit>();
            editor->show();
            prompt.answers = {PromptAnswer::No};
            editor->LoadFromCmd(dir.filePath("g.bin"));
            QTRY_VERIFY(!editor->busy());
            w = std::move(editor);
        } else if (window.startsWith("mdMain")) {
            auto main = std::make_unique<mdMain>();
            if (window.contains("tool")) main->openTool(ToolId::Patch);
            w = std::move(main);
        }
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QStringList expected = readingOrder(w.get(), notInputs);
        QVERIFY(expected.size() >= 3);
        QCOMPARE(tabOrder(w.get()).join(' '), expected.join(' '));
    }

    // Links of the about box answer the keyboard as buttons do.
    void linksOpenFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("clicks");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 1;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << 1;
        QTest::newRow("a letter") << int(Qt::Key_A) << 0;
    }

    void linksOpenFromTheKeyboard() {
        QFETCH(int, key);
        QFETCH(int, clicks);
        LinkLabel link(QStringLiteral("somewhere"));
        QVERIFY(link.focusPolicy() & Qt::TabFocus);
        QSignalSpy clicked(&link, &LinkLabel::clicked);
        QTest::keyClick(&link, Qt::Key(key));
        QCOMPARE(clicked.size(), clicks);
    }
};

QTEST_MAIN(TabOrderTest)
#include "tab_order.moc"
