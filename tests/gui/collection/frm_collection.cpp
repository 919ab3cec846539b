// The collection window over a small made-up collection: what the check shows, the filter and
// the sort, renaming, the DAT of the missing games and the hand-over to the header editor.
#include "gui/collection/frm_collection.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "engine/collection/dat.h"
#include "engine/convert/smd.h"
#include "engine/rom/digest.h"
#include "engine/support/archive_builder.h"
#include "gui/common/native_path.h"
#include "gui/lang/app_state.h"
#include "gui/support/scripted.h"

using namespace vantorel;
using namespace vantorel::test;
using gui::CollectionModel;
using gui::PromptAnswer;
using gui::RowStatus;
using lang::Msg;

Q_DECLARE_METATYPE(vantorel::gui::RowStatus)

namespace {

const QString kSection = QStringLiteral("frmCollection");

// A plain image that differs from every other seed's.
Bytes image(std::uint8_t seed) {
    Bytes b(2 * convert::kSmdBlockSize);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + seed * 31 + (i >> 9));
    return b;
}

collection::DatGame gameOf(const std::string& name, const Bytes& plain) {
    const rom::Digests d = rom::computeDigests(plain).value();
    return {name, name, {{name + ".bin", plain.size(), d.crc32, d.md5, d.sha1}}};
}

void put(const QString& file, const Bytes& bytes) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

QByteArray contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class CollectionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedPrompt> prompt_;
    std::unique_ptr<RecordingHost> host_;
    std::unique_ptr<gui::frmCollection> window_;
    QString datFile_, games_;

    template <typename T>
    T* child(const char* name) {
        T* w = window_->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no %s", name);
        return w;
    }
    QTableView* table() { return child<QTableView>("grdResult"); }
    QString path(const QString& name) const { return QDir(games_).filePath(name); }

    // Four games: one named right, one misnamed SMD, one in a zip named right, one missing;
    // beside them a file no game has.
    void makeCollection() {
        collection::Dat dat;
        dat.name = "Made Up";
        dat.games = {gameOf("Alpha (World)", image(1)), gameOf("Beta (USA)", image(2)),
                     gameOf("Gamma (Japan)", image(3)), gameOf("Delta (Europe)", image(4))};
        const std::vector<std::size_t> all = {0, 1, 2, 3};
        const std::string xml = collection::writeLogiqxDat(dat, all, "");
        datFile_ = dir_->filePath("made up.dat");
        put(datFile_, Bytes(xml.begin(), xml.end()));
        games_ = dir_->filePath("games");
        QDir().mkpath(games_);
        put(path("Alpha (World).bin"), image(1));
        put(path("beta.smd"), convert::binToSmd(image(2)).value());
        put(path("Gamma (Japan).zip"), pack(Packing::Zip, {Packed{"inner.bin", image(3)}}));
        put(path("junk.bin"), image(9));
    }

    void newWindow() {
        window_ = std::make_unique<gui::frmCollection>();
        window_->resize(900, 600);
        window_->show();
    }

    void check() {
        child<QLineEdit>("txDat")->setText(datFile_);
        child<QLineEdit>("txFolder")->setText(games_);
        QTest::mouseClick(child<QPushButton>("cmdCheck"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window_->working(), 20000);
    }

    // The rows the table shows, top to bottom: "status|game|file".
    QStringList shownRows() {
        QStringList rows;
        QAbstractItemModel* m = table()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            rows << QStringList{m->index(r, 0).data().toString(), m->index(r, 1).data().toString(),
                                m->index(r, 2).data().toString()}
                        .join('|');
        return rows;
    }

private slots:
    void init() {
        useLanguage();
        dir_ = std::make_unique<QTemporaryDir>();
        prompt_ = std::make_unique<ScriptedPrompt>();
        host_ = std::make_unique<RecordingHost>();
        makeCollection();
        newWindow();
    }
    void cleanup() {
        window_.reset();
        QCOMPARE(prompt_->unexpected, 0);
        host_.reset();
        prompt_.reset();
        dir_.reset();
    }

    void localises_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Espanol") << "Espanol";
    }
    void localises() {
        QFETCH(QString, language);
        useLanguage(language);
        newWindow();
        QCOMPARE(window_->windowTitle(), gui::langValue(kSection, "Caption"));
        for (const char* name : {"cmdCheck", "cmdStop", "cmdRename", "cmdSaveMissing", "cmdClose"}) {
            const QString text = child<QPushButton>(name)->text();
            QCOMPARE(text, gui::langValue(kSection, name));
            QVERIFY(text.contains('&'));
        }
        for (const char* name : {"cmdDat", "cmdFolder"})
            QVERIFY(!child<QToolButton>(name)->toolTip().isEmpty());
        QCOMPARE(child<QComboBox>("cboFilter")->count(), 5);
        QCOMPARE(child<QComboBox>("cboFilter")->itemText(3), gui::langValue(kSection, "fltUnknown"));
        QCOMPARE(table()->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("CRC32"));
        QCOMPARE(table()->model()->headerData(1, Qt::Horizontal).toString(),
                 gui::langValue(kSection, "hdrGame"));
    }

    void checkShowsEveryImageAndMissingGame() {
        check();
        const QStringList rows = shownRows();
        QCOMPARE(rows.size(), 5);
        const QString verified = gui::langValue(kSection, "fltVerified");
        const QString misnamed = gui::langValue(kSection, "fltMisnamed");
        const QString unknown = gui::langValue(kSection, "fltUnknown");
        const QString missing = gui::langValue(kSection, "fltMissing");
        for (const QString& row :
             {verified + "|Alpha (World)|Alpha (World).bin", misnamed + "|Beta (USA)|beta.smd",
              verified + "|Gamma (Japan)|Gamma (Japan).zip(inner.bin)", unknown + "||junk.bin",
              missing + "|Delta (Europe)|"})
            QVERIFY2(rows.contains(row), qPrintable(row + " not in " + rows.join(", ")));
        QCOMPARE(child<QLabel>("lblCounts")->text(),
                 QStringLiteral("Have 3 of 4 games, 1 missing, 1 unknown files."));
        QCOMPARE(host_->statusTexts.last(), child<QLabel>("lblCounts")->text());
        // The SMD file is shown as what it is, with the size and CRC32 of the image it holds.
        const gui::CollectionModel& m = window_->model();
        int beta = -1;
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.row(r).file == "beta.smd") beta = r;
        QVERIFY(beta >= 0);
        QCOMPARE(m.index(beta, CollectionModel::ColLayout).data().toString(), QStringLiteral("SMD"));
        QCOMPARE(m.index(beta, CollectionModel::ColSize).data().toString(), QString::number(image(2).size()));
        QCOMPARE(m.index(beta, CollectionModel::ColCrc).data().toString(),
                 QString::fromStdString(rom::crc32Hex(rom::crc32Of(image(2)))).toLower());
        QVERIFY(!m.index(beta, CollectionModel::ColStatus).data(Qt::DecorationRole).value<QIcon>().isNull());
        // Progress was shown and put away; both boxes are kept for the next session.
        QVERIFY(host_->progressVisible.contains(true));
        QCOMPARE(host_->progressVisible.last(), false);
        QCOMPARE(gui::settingValue("Collection", "Dat"), datFile_);
        QCOMPARE(gui::settingValue("Collection", "Folder"), games_);
        newWindow();
        QCOMPARE(child<QLineEdit>("txDat")->text(), datFile_);
        QCOMPARE(child<QLineEdit>("txFolder")->text(), games_);
    }

    void filter_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("rows");
        QTest::newRow("all") << 0 << 5;
        QTest::newRow("verified") << 1 << 2;
        QTest::newRow("misnamed") << 2 << 1;
        QTest::newRow("unknown") << 3 << 1;
        QTest::newRow("missing") << 4 << 1;
    }
    void filter() {
        QFETCH(int, choice);
        QFETCH(int, rows);
        check();
        auto* combo = child<QComboBox>("cboFilter");
        combo->setCurrentIndex(choice);
        QAbstractItemModel* m = table()->model();
        QCOMPARE(m->rowCount(), rows);
        if (choice > 0)
            for (int r = 0; r < rows; ++r)
                QCOMPARE(m->index(r, 0).data().toString(), combo->itemText(choice));
        combo->setCurrentIndex(0);
        QCOMPARE(m->rowCount(), 5);
    }

    void sortsByEachColumn_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("order");  // the file column, top to bottom
        QTest::newRow("status") << int(CollectionModel::ColStatus)
                                << QStringList{"Alpha (World).bin", "Gamma (Japan).zip(inner.bin)",
                                               "beta.smd", "junk.bin", ""};
        QTest::newRow("game") << int(CollectionModel::ColGame)
                              << QStringList{"junk.bin", "Alpha (World).bin", "beta.smd", "",
                                             "Gamma (Japan).zip(inner.bin)"};
        QTest::newRow("layout") << int(CollectionModel::ColLayout)
                                << QStringList{"", "Alpha (World).bin", "Gamma (Japan).zip(inner.bin)",
                                               "junk.bin", "beta.smd"};
    }
    void sortsByEachColumn() {
        QFETCH(int, column);
        QFETCH(QStringList, order);
        check();
        table()->sortByColumn(column, Qt::AscendingOrder);
        QStringList files;
        for (int r = 0; r < table()->model()->rowCount(); ++r)
            files << table()->model()->index(r, CollectionModel::ColFile).data().toString();
        QCOMPARE(files, order);
    }

    void sortsNumbersAsNumbers() {
        // Sizes 9 and 10 sort as numbers, not as text.
        put(path("small.bin"), Bytes(9, 1));
        put(path("tiny.bin"), Bytes(10, 2));
        check();
        table()->sortByColumn(CollectionModel::ColSize, Qt::AscendingOrder);
        QAbstractItemModel* m = table()->model();
        QCOMPARE(m->index(1, CollectionModel::ColSize).data().toString(), QStringLiteral("9"));
        QCOMPARE(m->index(2, CollectionModel::ColSize).data().toString(), QStringLiteral("10"));
    }

    void rename_data() {
        QTest::addColumn<PromptAnswer>("answer");
        QTest::addColumn<bool>("renamed");
        QTest::newRow("yes") << PromptAnswer::Yes << true;
        QTest::newRow("no") << PromptAnswer::No << false;
    }
    void rename() {
        QFETCH(PromptAnswer, answer);
        QFETCH(bool, renamed);
        check();
        auto* button = child<QPushButton>("cmdRename");
        QVERIFY(button->isEnabled());
        prompt_->answers.push_back(answer);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window_->working(), 20000);
        QCOMPARE(prompt_->messages.size(), 1);
        QVERIFY(prompt_->messages[0].text.startsWith("1 misnamed files"));
        QCOMPARE(QFileInfo::exists(path("beta.smd")), !renamed);
        QCOMPARE(QFileInfo::exists(path("Beta (USA).smd")), renamed);
        // Nothing else moved.
        for (const char* name : {"Alpha (World).bin", "Gamma (Japan).zip", "junk.bin"})
            QVERIFY(QFileInfo::exists(path(name)));
        const QStringList rows = shownRows();
        const QString word = gui::langValue(kSection, renamed ? "fltVerified" : "fltMisnamed");
        const QString file = renamed ? "Beta (USA).smd" : "beta.smd";
        QVERIFY2(rows.contains(word + "|Beta (USA)|" + file), qPrintable(rows.join(", ")));
        QCOMPARE(button->isEnabled(), !renamed);
    }

    void renameNeverReplaces() {
        check();
        // The wanted name is taken after the check: nothing is asked, the file stays as it
        // is, and the box says why.
        put(path("Beta (USA).smd"), Bytes(5, 5));
        prompt_->answers = {PromptAnswer::Ok};
        QTest::mouseClick(child<QPushButton>("cmdRename"), Qt::LeftButton);
        QCOMPARE(prompt_->messages.size(), 1);
        QCOMPARE(prompt_->messages[0].icon, gui::PromptIcon::Warning);
        QVERIFY(prompt_->messages[0].text.contains("beta.smd -> Beta (USA).smd"));
        QVERIFY(QFileInfo::exists(path("beta.smd")));
        QCOMPARE(contents(path("Beta (USA).smd")), QByteArray(5, 5));
        QVERIFY(!window_->working());
    }

    // The renames run on the window's job: the window is busy meanwhile, and the outcome
    // arrives once the job is done. Stop or close while they run waits for them, says how
    // many went and starts no new check.
    void renameRunsAsAJob_data() {
        QTest::addColumn<QString>("during");
        QTest::newRow("left to finish") << "";
        QTest::newRow("stop") << "stop";
        QTest::newRow("close") << "close";
    }
    void renameRunsAsAJob() {
        QFETCH(QString, during);
        check();
        const QStringList before = shownRows();
        prompt_->answers.push_back(PromptAnswer::Yes);
        QTest::mouseClick(child<QPushButton>("cmdRename"), Qt::LeftButton);
        QVERIFY(window_->working());
        // The last check stays on show until the renames are done, but opens nothing: the
        // file a row names may be gone already.
        QCOMPARE(shownRows(), before);
        QAbstractItemModel* m = table()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, CollectionModel::ColFile).data().toString() == "beta.smd")
                emit table()->doubleClicked(m->index(r, CollectionModel::ColFile));
        QVERIFY(host_->openedTools.isEmpty());
        for (const char* name : {"cmdCheck", "cmdRename", "cmdSaveMissing", "cmdDat", "cmdFolder"})
            QVERIFY2(!window_->findChild<QWidget*>(name)->isEnabled(), name);
        QVERIFY(child<QPushButton>("cmdStop")->isEnabled());
        const QString renamed = gui::msg(Msg::ColRenamed, "%1", "1");
        if (during == "stop") {
            QTest::mouseClick(child<QPushButton>("cmdStop"), Qt::LeftButton);
            QVERIFY(!window_->working());
            QCOMPARE(host_->statusTexts.last(), renamed);
            QCOMPARE(table()->model()->rowCount(), 0);
            QVERIFY(child<QLabel>("lblCounts")->text().isEmpty());
            QVERIFY(child<QPushButton>("cmdCheck")->isEnabled());
            QVERIFY(!child<QPushButton>("cmdRename")->isEnabled());
            QVERIFY(!child<QPushButton>("cmdStop")->isEnabled());
        } else if (during == "close") {
            window_->close();
            QVERIFY(!window_->working());
            QCOMPARE(host_->statusTexts.last(), gui::appMessage());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!window_->working(), 20000);
            QCOMPARE(host_->statusTexts.last(), renamed);
            const QString word = gui::langValue(kSection, "fltVerified");
            QVERIFY(shownRows().contains(word + "|Beta (USA)|Beta (USA).smd"));
            QVERIFY(!child<QPushButton>("cmdRename")->isEnabled());
        }
        // However it ended, every rename went through and nothing else was asked.
        QVERIFY(!QFileInfo::exists(path("beta.smd")));
        QVERIFY(QFileInfo::exists(path("Beta (USA).smd")));
        QCOMPARE(prompt_->messages.size(), 1);
    }

    void saveMissing_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<PromptAnswer>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file") << false << PromptAnswer::Ok << true;
        QTest::newRow("replace: yes") << true << PromptAnswer::Yes << true;
        QTest::newRow("replace: no") << true << PromptAnswer::No << false;
    }
    void saveMissing() {
        QFETCH(bool, exists);
        QFETCH(PromptAnswer, answer);
        QFETCH(bool, written);
        check();
        const QString out = dir_->filePath("fix.dat");
        if (exists) put(out, Bytes(3, 'x'));
        prompt_->fileAnswers.push_back({out});
        if (exists) prompt_->answers.push_back(answer);
        QTest::mouseClick(child<QPushButton>("cmdSaveMissing"), Qt::LeftButton);
        QCOMPARE(prompt_->fileRequests.size(), 1);
        QCOMPARE(prompt_->fileRequests[0].mode, gui::FileRequest::Mode::Save);
        QVERIFY(prompt_->fileRequests[0].suggested.endsWith("Made Up (fixdat).dat"));
        QCOMPARE(prompt_->messages.size(), exists ? 1 : 0);
        if (!written) {
            QCOMPARE(contents(out), QByteArray(3, 'x'));
            return;
        }
        auto fixdat = collection::readDatFile(gui::toPath(out));
        QVERIFY(fixdat);
        QCOMPARE(fixdat.value().games.size(), std::size_t(1));
        QCOMPARE(fixdat.value().games[0].name, std::string("Delta (Europe)"));
        QCOMPARE(fixdat.value().name, std::string("Made Up (fixdat)"));
    }

    void doubleClickOpensTheImage_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("opened");  // empty: nothing opens
        QTest::newRow("plain") << "Alpha (World).bin"
                               << "Alpha (World).bin";
        QTest::newRow("archive entry") << "Gamma (Japan).zip(inner.bin)"
                                       << "Gamma (Japan).zip";
        QTest::newRow("missing game") << ""
                                      << "";
    }
    void doubleClickOpensTheImage() {
        QFETCH(QString, file);
        QFETCH(QString, opened);
        check();
        QAbstractItemModel* m = table()->model();
        int row = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, CollectionModel::ColFile).data().toString() == file) row = r;
        QVERIFY(row >= 0);
        const QModelIndex cell = m->index(row, CollectionModel::ColGame);
        table()->scrollTo(cell);
        const QPoint at = table()->visualRect(cell).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, at);
        if (opened.isEmpty()) {
            QVERIFY(host_->openedTools.isEmpty());
            return;
        }
        QCOMPARE(host_->openedTools, QList<gui::ToolId>{gui::ToolId::HeadEdit});
        QCOMPARE(host_->handedFiles, QList<QStringList>{QStringList{path(opened)}});
    }

    void refusesWithoutDatOrFolder_data() {
        QTest::addColumn<bool>("dat");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no DAT") << false << true << int(Msg::ColNoDat) << "cmdDat";
        QTest::newRow("no folder") << true << false << int(Msg::ColNoFolder) << "cmdFolder";
    }
    void refusesWithoutDatOrFolder() {
        QFETCH(bool, dat);
        QFETCH(bool, folder);
        QFETCH(int, message);
        QFETCH(QString, focus);
        child<QLineEdit>("txDat")->setText(dat ? datFile_ : QString());
        child<QLineEdit>("txFolder")->setText(folder ? games_ : QString());
        prompt_->answers.push_back(PromptAnswer::Ok);
        QTest::mouseClick(child<QPushButton>("cmdCheck"), Qt::LeftButton);
        QCOMPARE(prompt_->messages.size(), 1);
        QCOMPARE(prompt_->messages[0].text, gui::msg(Msg(message)));
        QVERIFY(!window_->working());
        QCOMPARE(window_->focusWidget(), child<QWidget>(focus.toLatin1().constData()));
    }

    void damagedDatIsSaid() {
        put(datFile_, Bytes{'<', 'd', 'a', 't', 'a', 'f', 'i', 'l', 'e', '>', '<', 'g', 'a', 'm', 'e'});
        prompt_->answers.push_back(PromptAnswer::Ok);
        check();
        QTRY_COMPARE(prompt_->messages.size(), 1);
        QCOMPARE(prompt_->messages[0].icon, gui::PromptIcon::Error);
        QVERIFY(prompt_->messages[0].text.startsWith(gui::msg(Msg::ColCantCheck)));
        QCOMPARE(table()->model()->rowCount(), 0);
        QVERIFY(!child<QPushButton>("cmdRename")->isEnabled());
        QVERIFY(!child<QPushButton>("cmdSaveMissing")->isEnabled());
    }

    void editingABoxOutdatesTheResult() {
        check();
        QVERIFY(child<QPushButton>("cmdSaveMissing")->isEnabled());
        child<QLineEdit>("txFolder")->setText(dir_->path());
        QVERIFY(!child<QPushButton>("cmdRename")->isEnabled());
        QVERIFY(!child<QPushButton>("cmdSaveMissing")->isEnabled());
    }

    void stopEndsTheCheck() {
        child<QLineEdit>("txDat")->setText(datFile_);
        child<QLineEdit>("txFolder")->setText(games_);
        QTest::mouseClick(child<QPushButton>("cmdCheck"), Qt::LeftButton);
        auto* stop = child<QPushButton>("cmdStop");
        QVERIFY(stop->isEnabled());
        QVERIFY(!child<QPushButton>("cmdCheck")->isEnabled());
        QTest::mouseClick(stop, Qt::LeftButton);
        QVERIFY(!window_->working());
        QCOMPARE(host_->statusTexts.last(), gui::msg(Msg::ColStopped));
        QCOMPARE(host_->progressVisible.last(), false);
        QCOMPARE(table()->model()->rowCount(), 0);
        QVERIFY(child<QLabel>("lblCounts")->text().isEmpty());
        QVERIFY(child<QPushButton>("cmdCheck")->isEnabled());
        QVERIFY(!stop->isEnabled());
        QVERIFY(!child<QPushButton>("cmdRename")->isEnabled());
    }

    void unreadableFilesAreSaidAndTheRestShown() {
        const Bytes zip = pack(Packing::Zip, {Packed{"x.bin", image(7)}});
        put(path("broken.zip"), Bytes(zip.begin(), zip.begin() + 40));
        prompt_->answers.push_back(PromptAnswer::Ok);
        check();
        QTRY_COMPARE(prompt_->messages.size(), 1);
        QCOMPARE(prompt_->messages[0].icon, gui::PromptIcon::Warning);
        QVERIFY2(prompt_->messages[0].text.contains("broken.zip"), qPrintable(prompt_->messages[0].text));
        QVERIFY(prompt_->messages[0].text.startsWith(gui::msg(Msg::ColUnreadable, "%1", "1")));
        QCOMPARE(table()->model()->rowCount(), 5);
    }

    void dropsFillTheirBox_data() {
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<QString>("box");
        QTest::newRow("a folder") << true << "txFolder";
        QTest::newRow("a file") << false << "txDat";
    }
    void dropsFillTheirBox() {
        QFETCH(bool, isFolder);
        QFETCH(QString, box);
        const QString dropped = isFolder ? games_ : datFile_;
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dropped)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &drop);
        QCOMPARE(child<QLineEdit>(box.toLatin1().constData())->text(), QDir::toNativeSeparators(dropped));
        QCOMPARE(gui::settingValue("Collection", isFolder ? "Folder" : "Dat"), dropped);
    }

    void choosersFillTheirBox_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("DAT") << "cmdDat"
                             << "txDat" << false;
        QTest::newRow("folder") << "cmdFolder"
                                << "txFolder" << false;
        QTest::newRow("DAT, cancelled") << "cmdDat"
                                        << "txDat" << true;
        QTest::newRow("folder, cancelled") << "cmdFolder"
                                           << "txFolder" << true;
    }
    void choosersFillTheirBox() {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(bool, cancel);
        const bool folder = box == "txFolder";
        const QString chosen = cancel ? QString() : (folder ? games_ : datFile_);
        if (folder)
            prompt_->folderAnswers.push_back(chosen);
        else
            prompt_->fileAnswers.push_back(cancel ? QStringList{} : QStringList{chosen});
        auto* tool = child<QToolButton>(button.toLatin1().constData());
        QVERIFY(!tool->toolTip().isEmpty());
        QTest::mouseClick(tool, Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(box.toLatin1().constData())->text(), QDir::toNativeSeparators(chosen));
        QCOMPARE(gui::settingValue("Collection", folder ? "Folder" : "Dat"), chosen);
        if (folder)
            QCOMPARE(prompt_->folderTitles, QStringList{gui::msg(Msg::ColChooseFolder)});
        else
            QCOMPARE(prompt_->fileRequests[0].title, gui::msg(Msg::ColChooseDat));
    }
};

QTEST_MAIN(CollectionTest)
#include "frm_collection.moc"
