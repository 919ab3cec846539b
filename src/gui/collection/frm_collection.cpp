#include "gui/collection/frm_collection.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include "engine/collection/check.h"
#include "engine/collection/dat.h"
#include "engine/collection/scan.h"
#include "engine/rom/layout.h"
#include "gui/common/dropped_files.h"
#include "gui/common/error_text.h"
#include "gui/common/host.h"
#include "gui/common/native_path.h"
#include "gui/common/prompt.h"
#include "gui/lang/app_state.h"
#include "gui/lang/localize.h"

namespace vantorel::gui {
using lang::Msg;

namespace {

const QString kSection = QStringLiteral("frmCollection");
constexpr std::string_view kSettings = "Collection";
// Unreadable files listed by name in the box; the rest are counted.
constexpr int kListed = 10;

// The bar counts in int; larger totals are scaled down with their position.
void showCheckProgress(qint64 done, qint64 total) {
    const qint64 scale = total / INT_MAX + 1;
    ShowProgress(static_cast<int>(total / scale), static_cast<int>(std::min(done, total) / scale), QString(),
                 true);
}

QString shownName(const QDir& folder, const std::filesystem::path& path,
                  const std::optional<std::string>& entry) {
    QString name = QDir::toNativeSeparators(folder.relativeFilePath(fromPath(path)));
    if (entry) name += QLatin1Char('(') + QString::fromStdString(*entry) + QLatin1Char(')');
    return name;
}

// Names one per line, the tail counted.
QString listed(const QStringList& names) {
    QStringList shown = names.mid(0, kListed);
    if (names.size() > kListed)
        shown << msg(Msg::AndMore, QStringLiteral("%1"), QString::number(names.size() - kListed));
    return shown.join(QLatin1Char('\n'));
}

// Each refusal as a line: the file, where it was to go, and why not.
QStringList refusalLines(const QDir& base, const std::vector<collection::RenameRefusal>& list) {
    QStringList lines;
    for (const collection::RenameRefusal& r : list) {
        QString line = shownName(base, r.from, std::nullopt);
        if (!r.to.empty()) line += QStringLiteral(" -> ") + shownName(base, r.to, std::nullopt);
        lines << line + QStringLiteral(": ") + QString::fromStdString(r.reason);
    }
    return lines;
}

}  // namespace

// One check, made on the worker and handed to the window once done: what the engine found
// and the rows that show it.
struct frmCollection::Checked {
    std::filesystem::path datPath, folder;
    QString datText, folderText;
    std::optional<Error> datFailure;
    collection::Dat dat;
    collection::Scan scan;
    std::vector<collection::ScanFailure> unreadable;
    collection::CheckResult result;
    std::vector<CollectionRow> rows;
    std::size_t misnamed = 0;

    void run(const ProgressFn& progress);
};

void frmCollection::Checked::run(const ProgressFn& progress) {
    auto checked = collection::checkCollection({datPath, {folder}, {}}, progress);
    if (!checked) {
        datFailure = checked.error();
        return;
    }
    collection::CheckedCollection& found = checked.value();
    dat = std::move(found.dat);
    scan = std::move(found.scan);
    unreadable = std::move(found.unreadable);
    result = std::move(found.result);

    const QDir base(fromPath(folder));
    rows.reserve(scan.images.size() + result.missing.size());
    for (std::size_t i = 0; i < scan.images.size(); ++i) {
        const collection::ScannedImage& image = scan.images[i];
        const collection::Match& match = result.matches[i];
        CollectionRow row;
        switch (match.status) {
            case collection::Status::Verified:
                row.status = RowStatus::Verified;
                break;
            case collection::Status::Misnamed:
                row.status = RowStatus::Misnamed;
                ++misnamed;
                break;
            case collection::Status::Unknown:
                row.status = RowStatus::Unknown;
                break;
        }
        if (match.game) row.game = QString::fromStdString(dat.games[*match.game].name);
        row.file = shownName(base, image.path, image.entry);
        row.path = fromPath(image.path);
        row.layout = QString::fromLatin1(rom::layoutName(image.layout).data()).toUpper();
        row.size = image.size;
        row.crc32 = image.crc32;
        rows.push_back(std::move(row));
    }
    for (const std::size_t g : result.missing) {
        CollectionRow row;
        row.status = RowStatus::Missing;
        row.game = QString::fromStdString(dat.games[g].name);
        rows.push_back(std::move(row));
    }
}

frmCollection::frmCollection(QWidget* parent) : ToolWindow(parent) {
    setObjectName(kSection);
    setAcceptDrops(true);
    buildControls();
    localize();
    txDat_->setText(settingValue(kSettings, "Dat"));
    txFolder_->setText(settingValue(kSettings, "Folder"));
    job_ = newJob();
    connect(job_, &Job::progressed, this, [](qint64 done, qint64 total) {
        if (total > 0) showCheckProgress(done, total);
    });
    setBusy(false);
}

frmCollection::~frmCollection() = default;

void frmCollection::buildControls() {
    auto* root = new QVBoxLayout(this);

    auto* boxes = new QGridLayout;
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DialogOpenButton);
    auto row = [&](const char* labelName, QLabel*& label, const char* boxName, QLineEdit*& box,
                   const char* buttonName, QToolButton*& button, const QIcon& icon, int at) {
        label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(labelName));
        box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(boxName));
        // Drops anywhere on the window are the window's, not text for the box.
        box->setAcceptDrops(false);
        button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setIcon(icon);
        label->setBuddy(box);
        boxes->addWidget(label, at, 0);
        boxes->addWidget(box, at, 1);
        boxes->addWidget(button, at, 2);
    };
    row("lblDat", lblDat_, "txDat", txDat_, "cmdDat", cmdDat_, openIcon, 0);
    row("lblFolder", lblFolder_, "txFolder", txFolder_, "cmdFolder", cmdFolder_,
        style()->standardIcon(QStyle::SP_DirOpenIcon), 1);
    boxes->setColumnStretch(1, 1);
    root->addLayout(boxes);

    auto* actions = new QHBoxLayout;
    cmdCheck_ = new QPushButton(this);
    cmdCheck_->setObjectName(QStringLiteral("cmdCheck"));
    cmdCheck_->setDefault(true);
    cmdStop_ = new QPushButton(this);
    cmdStop_->setObjectName(QStringLiteral("cmdStop"));
    lblFilter_ = new QLabel(this);
    lblFilter_->setObjectName(QStringLiteral("lblFilter"));
    cboFilter_ = new QComboBox(this);
    cboFilter_->setObjectName(QStringLiteral("cboFilter"));
    lblFilter_->setBuddy(cboFilter_);
    actions->addWidget(cmdCheck_);
    actions->addWidget(cmdStop_);
    actions->addStretch(1);
    actions->addWidget(lblFilter_);
    actions->addWidget(cboFilter_);
    root->addLayout(actions);

    model_ = new CollectionModel(this);
    filter_ = new CollectionFilter(this);
    filter_->setSourceModel(model_);
    grdResult_ = new QTableView(this);
    grdResult_->setObjectName(QStringLiteral("grdResult"));
    grdResult_->setModel(filter_);
    grdResult_->setSortingEnabled(true);
    grdResult_->sortByColumn(CollectionModel::ColFile, Qt::AscendingOrder);
    grdResult_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdResult_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdResult_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResult_->setWordWrap(false);
    grdResult_->setTabKeyNavigation(false);
    grdResult_->verticalHeader()->hide();
    // Fixed row heights: the view never measures ten thousand rows.
    grdResult_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdResult_->verticalHeader()->setDefaultSectionSize(grdResult_->fontMetrics().height() + 6);
    QHeaderView* header = grdResult_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(CollectionModel::ColFile, QHeaderView::Stretch);
    header->resizeSection(CollectionModel::ColStatus, 110);
    header->resizeSection(CollectionModel::ColGame, 220);
    header->resizeSection(CollectionModel::ColLayout, 60);
    header->resizeSection(CollectionModel::ColSize, 90);
    header->resizeSection(CollectionModel::ColCrc, 80);
    grdResult_->setMinimumHeight(180);
    root->addWidget(grdResult_, 1);

    lblCounts_ = new QLabel(this);
    lblCounts_->setObjectName(QStringLiteral("lblCounts"));
    lblCounts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(lblCounts_);

    auto* buttons = new QHBoxLayout;
    cmdRename_ = new QPushButton(this);
    cmdRename_->setObjectName(QStringLiteral("cmdRename"));
    cmdSaveMissing_ = new QPushButton(this);
    cmdSaveMissing_->setObjectName(QStringLiteral("cmdSaveMissing"));
    cmdClose_ = new QPushButton(this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(cmdRename_);
    buttons->addWidget(cmdSaveMissing_);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose_);
    root->addLayout(buttons);

    connect(cmdDat_, &QToolButton::clicked, this, [this] { chooseDat(); });
    connect(cmdFolder_, &QToolButton::clicked, this, [this] { chooseFolder(); });
    connect(cmdCheck_, &QPushButton::clicked, this, [this] { checkNow(); });
    connect(cmdStop_, &QPushButton::clicked, this, [this] { stopWork(); });
    connect(cmdRename_, &QPushButton::clicked, this, [this] { renameMisnamed(); });
    connect(cmdSaveMissing_, &QPushButton::clicked, this, [this] { saveMissing(); });
    connect(cboFilter_, &QComboBox::currentIndexChanged, this, [this](int index) {
        filter_->setStatus(index <= 0 ? std::nullopt : std::optional(static_cast<RowStatus>(index - 1)));
    });
    connect(grdResult_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { openRow(index); });
    // Renaming and the fixdat are about the DAT and folder that were checked.
    for (QLineEdit* box : {txDat_, txFolder_})
        connect(box, &QLineEdit::textChanged, this, [this] { setBusy(working()); });
    addKeys(QKeySequence::Open, [this] { (focusWidget() == txFolder_ ? cmdFolder_ : cmdDat_)->click(); });
    connect(cmdClose_, &QPushButton::clicked, this, [this] {
        stopWork();
        unloadTool();
    });
}

void frmCollection::localize() {
    LocalizeOptions options;
    options.skipCaption = [this](QObject* o) { return o == lblCounts_; };
    localizeWindow(this, kSection, options);
    model_->setHeaders(
        {langValue(kSection, QStringLiteral("hdrStatus")), langValue(kSection, QStringLiteral("hdrGame")),
         langValue(kSection, QStringLiteral("hdrFile")), langValue(kSection, QStringLiteral("hdrLayout")),
         langValue(kSection, QStringLiteral("hdrSize")), langValue(kSection, QStringLiteral("hdrCrc"))});
    const std::array<QString, 4> words = {langValue(kSection, QStringLiteral("fltVerified")),
                                          langValue(kSection, QStringLiteral("fltMisnamed")),
                                          langValue(kSection, QStringLiteral("fltUnknown")),
                                          langValue(kSection, QStringLiteral("fltMissing"))};
    model_->setStatusWords(words);
    cboFilter_->clear();
    cboFilter_->addItem(langValue(kSection, QStringLiteral("fltAll")));
    for (const QString& w : words) cboFilter_->addItem(w);
}

void frmCollection::chooseDat() {
    FileRequest r;
    r.mode = FileRequest::Mode::Open;
    r.title = msg(Msg::ColChooseDat);
    r.filters = {{msg(Msg::ColDatFiles), QStringLiteral("*.dat;*.xml;*.zip;*.7z;*.gz")},
                 {msg(Msg::AllFiles), QStringLiteral("*.*")}};
    r.folder = QFileInfo(txDat_->text().trimmed()).absolutePath();
    r.mustExist = true;
    const QStringList chosen = prompt().chooseFiles(this, r);
    if (chosen.isEmpty()) return;
    txDat_->setText(chosen.first());
    remember();
}

void frmCollection::chooseFolder() {
    const QString chosen =
        prompt().chooseFolder(this, msg(Msg::ColChooseFolder), txFolder_->text().trimmed());
    if (chosen.isEmpty()) return;
    txFolder_->setText(QDir::toNativeSeparators(chosen));
    remember();
}

// Both boxes are kept for the next session; a failed write is said once.
void frmCollection::remember() {
    std::optional<Error> failed;
    for (const auto& [key, box] : {std::pair{"Dat", txDat_}, std::pair{"Folder", txFolder_}})
        if (auto written = writeSetting(kSettings, key, box->text().trimmed()); !written && !failed)
            failed = written.error();
    if (failed) reportSettingsFailure(this, *failed);
}

void frmCollection::dragEnterEvent(QDragEnterEvent* event) {
    if (!working() && !droppedPaths(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void frmCollection::dropEvent(QDropEvent* event) {
    const QStringList paths = droppedPaths(event->mimeData());
    if (working() || paths.isEmpty()) return;
    event->acceptProposedAction();
    acceptDropped(paths);
}

void frmCollection::acceptDropped(const QStringList& paths) {
    if (working() || paths.isEmpty()) return;
    bool changed = false;
    for (const QString& path : paths) {
        QLineEdit* box = QFileInfo(path).isDir() ? txFolder_ : txDat_;
        box->setText(QDir::toNativeSeparators(path));
        changed = true;
    }
    if (changed) remember();
}

void frmCollection::setBusy(bool busy) {
    for (QWidget* w : std::initializer_list<QWidget*>{txDat_, cmdDat_, txFolder_, cmdFolder_, cmdCheck_})
        w->setEnabled(!busy);
    cmdStop_->setEnabled(busy);
    // Renaming and the fixdat stand on the last check, and only while its DAT and folder are
    // still the ones in the boxes.
    const bool current = last_ && last_->datText == txDat_->text().trimmed() &&
                         last_->folderText == txFolder_->text().trimmed();
    cmdRename_->setEnabled(!busy && current && last_->misnamed > 0);
    cmdSaveMissing_->setEnabled(!busy && current && !last_->result.missing.empty());
}

void frmCollection::checkNow() {
    if (working()) return;
    const QString dat = txDat_->text().trimmed(), folder = txFolder_->text().trimmed();
    if (dat.isEmpty()) {
        ask(this, PromptIcon::Error, PromptButtons::Ok, appTitle(), msg(Msg::ColNoDat));
        cmdDat_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (folder.isEmpty()) {
        ask(this, PromptIcon::Error, PromptButtons::Ok, appTitle(), msg(Msg::ColNoFolder));
        cmdFolder_->setFocus(Qt::OtherFocusReason);
        return;
    }
    remember();
    runCheck();
}

void frmCollection::runCheck(std::function<void()> after) {
    const QString datText = txDat_->text().trimmed(), folderText = txFolder_->text().trimmed();
    last_.reset();
    model_->clear();
    lblCounts_->clear();
    setBusy(true);
    SetStatusText(msg(Msg::ColChecking, QStringLiteral("%r"), folderText));
    host().setProgressVisible(true);
    ShowProgress(100, 0, QString(), true);
    job_->run<std::shared_ptr<Checked>>(
        [datText, folderText](const Job::Worker& w) {
            auto run = std::make_shared<Checked>();
            run->datText = datText;
            run->folderText = folderText;
            run->datPath = toPath(datText);
            run->folder = toPath(folderText);
            run->run(w.progress());
            return run;
        },
        [this, after = std::move(after)](std::shared_ptr<Checked> result) {
            checked(result);
            if (after && last_) after();
        });
}

void frmCollection::checked(const std::shared_ptr<Checked>& run) {
    host().setProgressVisible(false);
    const bool stopped =
        job_->stopRequested() || (run->datFailure && run->datFailure->category() == ErrorCategory::Stopped);
    if (stopped) {
        setBusy(false);
        SetStatusText(msg(Msg::ColStopped));
        return;
    }
    if (run->datFailure) {
        setBusy(false);
        SetStatusText(appMessage());
        ask(this, PromptIcon::Error, PromptButtons::Ok, run->datText,
            msg(Msg::ColCantCheck) + QStringLiteral("\r\n\r\n") + errorText(*run->datFailure));
        return;
    }
    last_ = run;
    model_->setRows(std::move(run->rows));
    run->rows = {};
    showCounts();
    setBusy(false);
    SetStatusText(lblCounts_->text());
    if (!run->unreadable.empty()) {
        QStringList names;
        const QDir base(fromPath(run->folder));
        for (const collection::ScanFailure& f : run->unreadable)
            names << shownName(base, f.path, f.entry) + QStringLiteral(": ") + errorText(f.error);
        ask(this, PromptIcon::Warning, PromptButtons::Ok, appTitle(),
            msg(Msg::ColUnreadable, QStringLiteral("%1"), QString::number(names.size())) +
                QStringLiteral("\n\n") + listed(names));
    }
}

void frmCollection::showCounts() {
    if (!last_) return lblCounts_->clear();
    const collection::CheckResult& r = last_->result;
    lblCounts_->setText(msg(Msg::ColCounts)
                            .arg(QString::number(r.have), QString::number(r.games),
                                 QString::number(r.missing.size()), QString::number(r.unknown)));
}

void frmCollection::renameMisnamed() {
    if (working() || !last_) return;
    const QPointer<frmCollection> alive(this);
    collection::RenamePlan plan = collection::planRenames(last_->dat, last_->scan.images, last_->result);
    const QDir base(fromPath(last_->folder));
    if (plan.steps.empty()) {
        // Nothing can be renamed: why is all there is to say.
        if (!plan.refused.empty())
            ask(this, PromptIcon::Warning, PromptButtons::Ok, appTitle(),
                msg(Msg::ColNotRenamed, QStringLiteral("%1"), QString::number(plan.refused.size())) +
                    QStringLiteral("\n\n") + listed(refusalLines(base, plan.refused)));
        return;
    }
    const QString question = msg(Msg::ColRenameAsk, QStringLiteral("%1"), QString::number(plan.steps.size()),
                                 QStringLiteral("%2"), QString::number(plan.refused.size()));
    const PromptAnswer answer =
        ask(this, PromptIcon::Question, PromptButtons::YesNo, appTitle(), question, PromptAnswer::No);
    if (!alive || answer != PromptAnswer::Yes || working()) return;
    setBusy(true);
    job_->run<collection::RenameOutcome>(
        [plan = std::move(plan)](const Job::Worker&) { return collection::applyRenames(plan); },
        [this, base](collection::RenameOutcome outcome) {
            const QString done =
                msg(Msg::ColRenamed, QStringLiteral("%1"), QString::number(outcome.done.size()));
            if (job_->stopRequested()) {
                // Renaming has no point to stop at, so every rename ran; the table names the
                // files as they were and goes, and no new check starts while the window stops.
                last_.reset();
                model_->clear();
                lblCounts_->clear();
                setBusy(false);
                SetStatusText(done);
                return;
            }
            const QStringList refused = refusalLines(base, outcome.refused);
            // The table shows the names as they are now.
            runCheck([this, done, refused] {
                SetStatusText(done);
                if (!refused.isEmpty())
                    ask(this, PromptIcon::Warning, PromptButtons::Ok, appTitle(),
                        done + QStringLiteral("\n\n") +
                            msg(Msg::ColNotRenamed, QStringLiteral("%1"), QString::number(refused.size())) +
                            QStringLiteral("\n\n") + listed(refused));
            });
        });
}

void frmCollection::saveMissing() {
    if (working() || !last_) return;
    const QPointer<frmCollection> alive(this);
    const std::shared_ptr<Checked> run = last_;
    FileRequest r;
    r.mode = FileRequest::Mode::Save;
    r.title = msg(Msg::ColSaveMissing);
    r.filters = {{msg(Msg::ColDatFiles), QStringLiteral("*.dat")},
                 {msg(Msg::AllFiles), QStringLiteral("*.*")}};
    const QString datName = QString::fromStdString(run->dat.name).trimmed();
    const QFileInfo dat(run->datText);
    r.folder = dat.absolutePath();
    r.suggested = dat.dir().filePath((datName.isEmpty() ? dat.completeBaseName() : datName) +
                                     QStringLiteral(" (fixdat).dat"));
    const QStringList chosen = prompt().chooseFiles(this, r);
    if (!alive || chosen.isEmpty()) return;
    const QString out = chosen.first();
    if (QFileInfo::exists(out)) {
        const PromptAnswer answer = ask(this, PromptIcon::Warning, PromptButtons::YesNo, out,
                                        msg(Msg::OverwriteMSG), PromptAnswer::No);
        if (!alive || answer != PromptAnswer::Yes) return;
    }
    if (auto written = collection::saveLogiqxDat(toPath(out), run->dat, run->result.missing, " (fixdat)");
        !written) {
        ask(this, PromptIcon::Error, PromptButtons::Ok, out, errorText(written.error()));
        return;
    }
    SetStatusText(msg(Msg::DstMsg, QStringLiteral("%r"), out));
}

// A found image opens in the header editor; an archive's editor asks for the entry when
// the archive holds several.
void frmCollection::openRow(const QModelIndex& index) {
    // While renames run, the names on show may already be gone.
    if (!index.isValid() || working()) return;
    const QModelIndex source = filter_->mapToSource(index);
    const CollectionRow& row = model_->row(source.row());
    if (row.path.isEmpty()) return;
    host().openToolWith(ToolId::HeadEdit, {row.path});
}

void frmCollection::closeEvent(QCloseEvent* event) {
    // A check in progress stops at its next file; nothing has been written for it.
    stopWork();
    SetStatusText(appMessage());
    ToolWindow::closeEvent(event);
}

}  // namespace vantorel::gui
