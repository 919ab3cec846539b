// Every text a window shows can be read whole: in both languages, at the usual font size and
// at half as large again. Buttons that show only a picture say what they do in a tooltip.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "engine/common/settings.h"
#include "engine/patch/make_patch.h"
#include "gui/about/frm_acerca_de.h"
#include "gui/app/md_main.h"
#include "gui/app/shk_icon.h"
#include "gui/common/tool_window.h"
#include "gui/lang/app_state.h"
#include "gui/lang/frm_idioma.h"
#include "gui/launcher/frm_launcher.h"
#include "gui/launcher/frm_setup.h"
#include "gui/patch/frm_ips_patcher.h"
#include "gui/support/scripted.h"

using namespace vantorel;
using namespace vantorel::gui;

namespace {

QString plain(QString text) {
    // "&&" shows one ampersand, a single one marks the mnemonic and takes no room.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

QString nameOf(QWidget* w) {
    QString name = w->objectName();
    const QVariant index = w->property("index");
    if (index.isValid()) name += QString::number(index.toInt());
    return name;
}

// What shows less than its whole text, by name with the text.
QStringList cutTexts(QWidget* window) {
    QStringList cut;
    const auto fault = [&cut](QWidget* w, const QString& text, const QString& why) {
        cut << QStringLiteral("%1 \"%2\": %3").arg(nameOf(w), text, why);
    };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (!w->isVisible() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        if (auto* icon = qobject_cast<shkIcon*>(w)) {
            // The caption is drawn under the picture, wrapped at word breaks.
            const QRect room(1, 48, icon->width() - 2, icon->height() - 48);
            const QRect need =
                icon->fontMetrics().boundingRect(room, Qt::AlignHCenter | Qt::TextWordWrap, icon->text());
            if (need.width() > room.width() || need.height() > room.height())
                fault(w, icon->text(), "caption");
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
            if (label->wordWrap()) {
                const int need = label->heightForWidth(label->width());
                if (label->height() < need)
                    fault(w, label->text(),
                          QStringLiteral("%1 of %2 pixels high").arg(label->height()).arg(need));
            } else if (label->width() < label->sizeHint().width() ||
                       label->height() < label->sizeHint().height()) {
                // A line that may not wrap is shortened with the whole text in its tooltip.
                if (label->toolTip() != label->text())
                    fault(w, label->text(),
                          QStringLiteral("%1 x %2, needs %3 x %4, no tooltip")
                              .arg(label->width())
                              .arg(label->height())
                              .arg(label->sizeHint().width())
                              .arg(label->sizeHint().height()));
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            const QSize need = button->sizeHint();
            // A push button's hint has a least width of its own; the text needs less.
            int needWidth = need.width();
            if (qobject_cast<QPushButton*>(w))
                needWidth = button->fontMetrics().horizontalAdvance(plain(button->text())) + 8;
            if (button->width() < needWidth || button->height() < button->fontMetrics().height())
                fault(w, button->text(),
                      QStringLiteral("%1 x %2, needs %3")
                          .arg(button->width())
                          .arg(button->height())
                          .arg(needWidth));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title().isEmpty()) continue;
            const int need = group->fontMetrics().horizontalAdvance(plain(group->title())) + 12;
            if (group->width() < need)
                fault(w, group->title(), QStringLiteral("%1 of %2").arg(group->width()).arg(need));
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            // Entries that do not fit go behind an extension button.
            for (QAction* a : bar->actions())
                if (!bar->actionGeometry(a).isValid() || !bar->rect().contains(bar->actionGeometry(a)))
                    fault(w, a->text(), QStringLiteral("menu title out of the bar"));
        }
    }
    return cut;
}

QStringList iconButtonsWithoutTip(QWidget* window) {
    QStringList bare;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().isEmpty() && !b->icon().isNull() && b->toolTip().isEmpty())
            bare << nameOf(b);
    return bare;
}

QByteArray bpsPatch() {
    std::vector<std::uint8_t> from(0x400, 0x11), to(0x400, 0x11);
    to[0x200] = 0x22;
    const auto made = patch::makeBps(from, to);
    return made.ok() ? QByteArray(reinterpret_cast<const char*>(made.value().data()),
                                  qsizetype(made.value().size()))
                     : QByteArray();
}

// One window of the program, built and shown with what makes it show its texts.
struct Opened {
    std::unique_ptr<mdMain> main;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<frmLauncher> launcher;
    std::unique_ptr<QWidget> window;
    QWidget* under = nullptr;  // the part whose texts count
};

using Opener = std::function<void(Opened&, const QTemporaryDir&)>;

void openTool(Opened& o, ToolId id) {
    o.main = std::make_unique<mdMain>();
    o.main->show();
    o.main->openTool(id);
    o.under = o.main->tool(id);
}

struct WindowCase {
    const char* name;
    Opener open;
};

const QList<WindowCase>& windowCases() {
    static const QList<WindowCase> cases = {
        {"main window",
         [](Opened& o, const QTemporaryDir&) {
             o.main = std::make_unique<mdMain>();
             o.main->show();
             o.under = o.main.get();
         }},
        {"converter", [](Opened& o, const QTemporaryDir&) { openTool(o, ToolId::Convert); }},
        {"header editor", [](Opened& o, const QTemporaryDir&) { openTool(o, ToolId::HeadEdit); }},
        {"header editor, new region codes",
         [](Opened& o, const QTemporaryDir&) {
             openTool(o, ToolId::HeadEdit);
             for (QRadioButton* r : o.under->findChildren<QRadioButton*>(QStringLiteral("chkLicModel")))
                 if (r->property("index").toInt() == 1) r->click();
         }},
        {"patcher with a patch named",
         [](Opened& o, const QTemporaryDir& dir) {
             openTool(o, ToolId::Patch);
             const QString path = dir.filePath(QStringLiteral("fix.bps"));
             QFile f(path);
             if (f.open(QIODevice::WriteOnly)) f.write(bpsPatch());
             f.close();
             o.under->findChild<QLineEdit*>(QStringLiteral("txIPS"))->setText(path);
             auto* info = o.under->findChild<QLabel*>(QStringLiteral("lblPatchInfo"));
             QTRY_VERIFY(!info->text().isEmpty());
         }},
        {"patcher with a patch list and an SMD image",
         [](Opened& o, const QTemporaryDir& dir) {
             openTool(o, ToolId::Patch);
             auto write = [&dir](const char* name, const QByteArray& bytes) {
                 QFile f(dir.filePath(QString::fromLatin1(name)));
                 if (f.open(QIODevice::WriteOnly)) f.write(bytes);
                 return f.fileName();
             };
             // The copier's header marks and one whole block.
             QByteArray smd(512 + 16384, '\0');
             smd[1] = 3;
             smd[8] = char(0xAA);
             smd[9] = char(0xBB);
             o.under->findChild<QLineEdit*>(QStringLiteral("txOrig"))->setText(write("game.smd", smd));
             static_cast<frmIPSPatcher*>(o.under)->addPatches(
                 {write("first.bps", bpsPatch()), write("second.bps", bpsPatch())});
             auto* list = o.under->findChild<QListWidget*>(QStringLiteral("lstPatches"));
             QTRY_VERIFY(list->item(1)->text().contains(QLatin1Char('\n')));
         }},
        {"patch maker", [](Opened& o, const QTemporaryDir&) { openTool(o, ToolId::MakePatch); }},
        {"launcher", [](Opened& o, const QTemporaryDir&) { openTool(o, ToolId::Launcher); }},
        {"collection", [](Opened& o, const QTemporaryDir&) { openTool(o, ToolId::Collection); }},
        {"setup window",
         [](Opened& o, const QTemporaryDir&) {
             o.owner = std::make_unique<QWidget>();
             o.launcher = std::make_unique<frmLauncher>();
             o.window = std::make_unique<frmSetup>(o.launcher.get(), o.owner.get());
             o.window->show();
             o.under = o.window.get();
         }},
        {"language chooser",
         [](Opened& o, const QTemporaryDir&) {
             o.window = std::make_unique<frmIdioma>(false, QFileInfo(appState().languageFile).path());
             o.window->show();
             o.under = o.window.get();
         }},
        {"about box",
         [](Opened& o, const QTemporaryDir&) {
             o.window = std::make_unique<frmAcercaDe>();
             o.window->show();
             o.under = o.window.get();
         }},
    };
    return cases;
}

// The application font at a scale, for the life of the object.
class FontScale {
public:
    explicit FontScale(double scale) : saved_(QApplication::font()) {
        QFont f = saved_;
        f.setPointSizeF(saved_.pointSizeF() * scale);
        QApplication::setFont(f);
    }
    ~FontScale() { QApplication::setFont(saved_); }

private:
    QFont saved_;
};

}  // namespace

class WindowTextsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        test::useLanguage();
        (void)writeSetting(settings::section::Emuladores, settings::key::Gens, "/g/gens");
        (void)writeSetting(settings::section::Emuladores, settings::key::Otro, "/g/other emulator");
    }

    void textsFit_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("scale");
        for (const char* language : {"English", "Espanol"})
            for (double scale : {1.0, 1.5})
                for (int i = 0; i < windowCases().size(); ++i)
                    QTest::addRow("%s, %s, x%.1f", windowCases()[i].name, language, scale)
                        << i << QString::fromLatin1(language) << scale;
    }

    void textsFit() {
        QFETCH(int, window);
        QFETCH(QString, language);
        QFETCH(double, scale);
        test::ScriptedPrompt prompt;
        prompt.answers = {PromptAnswer::No, PromptAnswer::No, PromptAnswer::No};
        const QString settingsPath = test::useLanguage(language);
        (void)writeSetting(settings::section::Emuladores, settings::key::Gens, "/g/gens");
        (void)writeSetting(settings::section::Emuladores, settings::key::Otro, "/g/other emulator");
        FontScale font(scale);
        QTemporaryDir dir;
        Opened opened;
        windowCases()[window].open(opened, dir);
        QVERIFY(opened.under);
        QVERIFY(QTest::qWaitForWindowExposed(opened.under->window()));
        QCoreApplication::processEvents();
        const QStringList cut = cutTexts(opened.under);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
    }

    void pictureButtonsSayWhatTheyDo_data() {
        QTest::addColumn<int>("window");
        for (int i = 0; i < windowCases().size(); ++i) QTest::addRow("%s", windowCases()[i].name) << i;
    }

    // In the user's language: the two files give two different tips.
    void pictureButtonsSayWhatTheyDo() {
        QFETCH(int, window);
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        QMap<QString, QString> tips[2];
        int at = 0;
        for (const char* language : {"English", "Espanol"}) {
            test::useLanguage(QString::fromLatin1(language));
            (void)writeSetting(settings::section::Emuladores, settings::key::Gens, "/g/gens");
            Opened opened;
            windowCases()[window].open(opened, dir);
            QCOMPARE(iconButtonsWithoutTip(opened.under), QStringList());
            for (QAbstractButton* b : opened.under->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->text().isEmpty() && !b->icon().isNull())
                    tips[at][nameOf(b)] = b->toolTip();
            ++at;
        }
        QCOMPARE(tips[0].keys(), tips[1].keys());
        for (const QString& name : tips[0].keys()) QVERIFY2(tips[0][name] != tips[1][name], qPrintable(name));
    }

    // The status line keeps the whole text; shortened on screen, it is whole in the tooltip.
    void longStatusTextHasItsTooltip() {
        test::ScriptedPrompt prompt;
        test::useLanguage();
        mdMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* status = w.findChild<QLabel*>(QStringLiteral("lblStatus"));
        const QString longText =
            QStringLiteral("/roms/") + QString(300, QLatin1Char('x')) + QStringLiteral("/game.bin written");
        w.setStatusText(longText);
        QCOMPARE(status->text(), longText);
        QCOMPARE(status->toolTip(), longText);
        w.setStatusText(QStringLiteral("short"));
        QCOMPARE(status->toolTip(), QString());
        QCOMPARE(cutTexts(&w), QStringList());
    }
};

QTEST_MAIN(WindowTextsTest)
#include "window_texts.moc"
