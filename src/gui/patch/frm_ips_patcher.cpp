#include "gui/patch/frm_ips_patcher.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <filesystem>

#include "engine/common/settings.h"
#include "engine/convert/smd.h"
#include "engine/patch/patch_chain.h"
#include "engine/patch/patch_common.h"
#include "engine/patch/patch_format.h"
#include "engine/rom/layout.h"
#include "engine/rom/load_image.h"
#include "gui/common/choosers.h"
#include "gui/common/dropped_files.h"
#include "gui/common/error_text.h"
#include "gui/common/host.h"
#include "gui/common/image_entry.h"
#include "gui/common/native_path.h"
#include "gui/common/prompt.h"
#include "gui/lang/app_state.h"
#include "gui/lang/localize.h"
#include "gui/patch/patch_paths.h"

namespace vantorel::gui {
using lang::Msg;

namespace {

const QString kSection = QStringLiteral("frmIPSPatcher");

QString firstOf(const QStringList& l) {
    return l.isEmpty() ? QString() : l.first();
}

// The bar counts in int; patches beyond that are scaled down with their position.
void showPatchProgress(qint64 done, qint64 total) {
    const qint64 scale = total / INT_MAX + 1;
    ShowProgress(static_cast<int>(total / scale), static_cast<int>(std::min(done, total) / scale), QString(),
                 true);
}

QString hex(std::uint32_t value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// %1, %2... filled in one pass, so a value that holds a marker is left as it is.
QString fillIn(const QString& text, const QStringList& values) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1].isDigit()) {
            const int n = text[i + 1].digitValue();
            if (n >= 1 && n <= values.size()) {
                out += values[n - 1];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

constexpr int kPathRole = Qt::UserRole;
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kStudiedRole = Qt::UserRole + 2;

// At most this many overlapping ranges are listed for a pair of patches; the rest counted.
constexpr std::size_t kListedRanges = 10;

}  // namespace

frmIPSPatcher::frmIPSPatcher(QWidget* parent) : ToolWindow(parent) {
    setObjectName(QStringLiteral("frmIPSPatcher"));
    setAcceptDrops(true);
    buildControls();
    localize();
    SetRomFolder();
    applyDataState();
    job_ = newJob();
    infoJob_ = newJob();
    listJob_ = newJob();
    applyListState();
    fSmd_->setVisible(false);
    infoTimer_ = new QTimer(this);
    infoTimer_->setSingleShot(true);
    // The patch's line is read once the user stops typing, not on every key.
    infoTimer_->setInterval(250);
    connect(infoTimer_, &QTimer::timeout, this, &frmIPSPatcher::studyPatchFile);
    connect(txIPS_, &QLineEdit::textChanged, infoTimer_, qOverload<>(&QTimer::start));
    connect(txOrig_, &QLineEdit::textChanged, this, &frmIPSPatcher::studyImageLayout);
    // The bar appears with the first record, once the patch is known to be valid.
    connect(job_, &Job::progressed, this, [this](qint64 done, qint64 total) {
        if (total <= 0) return;
        if (!barShown_) host().setProgressVisible(true);
        barShown_ = true;
        showPatchProgress(done, total);
    });
}

void frmIPSPatcher::buildControls() {
    auto* root = new QVBoxLayout(this);

    fPatch_ = new QGroupBox(this);
    fPatch_->setObjectName(QStringLiteral("fPatch"));
    auto* grid = new QGridLayout(fPatch_);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DialogOpenButton);
    auto row = [&](const char* labelName, QLabel*& label, const char* boxName, QLineEdit*& box,
                   const char* buttonName, QToolButton*& button, int at, bool withAdd = false) {
        if (labelName) {
            label = new QLabel(fPatch_);
            label->setObjectName(QString::fromLatin1(labelName));
            grid->addWidget(label, at, 0, 1, 3);
        }
        box = new QLineEdit(fPatch_);
        box->setObjectName(QString::fromLatin1(boxName));
        // Drops anywhere on the window are the window's, not text for the box.
        box->setAcceptDrops(false);
        button = new QToolButton(fPatch_);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setIcon(openIcon);
        // The choosers line up at the right edge; the patch's row has room for its add button.
        grid->addWidget(box, at + 1, 0, 1, withAdd ? 1 : 2);
        grid->addWidget(button, at + 1, withAdd ? 1 : 2);
        if (label) label->setBuddy(box);
    };
    row("lblOriginal", lblOriginal_, "txOrig", txOrig_, "cmdOrig", cmdOrig_, 0);
    row("lblPatch", lblPatch_, "txIPS", txIPS_, "cmdIPS", cmdIPS_, 2, true);
    auto iconButton = [this](QWidget* parent, const char* name, const char* theme,
                             QStyle::StandardPixmap fallback) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(QIcon::fromTheme(QString::fromLatin1(theme), style()->standardIcon(fallback)));
        return b;
    };
    cmdAddPatches_ = iconButton(fPatch_, "cmdAddPatches", "list-add", QStyle::SP_FileDialogNewFolder);
    grid->addWidget(cmdAddPatches_, 3, 2);
    // What the patch is, read from it as soon as it is named.
    lblPatchInfo_ = new QLabel(fPatch_);
    lblPatchInfo_->setObjectName(QStringLiteral("lblPatchInfo"));
    lblPatchInfo_->setWordWrap(true);
    lblPatchInfo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(lblPatchInfo_, 4, 0, 1, 3);
    // Further patches, applied after the first in the list's order; hidden while empty.
    lblMorePatches_ = new QLabel(fPatch_);
    lblMorePatches_->setObjectName(QStringLiteral("lblMorePatches"));
    grid->addWidget(lblMorePatches_, 5, 0, 1, 3);
    lstPatches_ = new QListWidget(fPatch_);
    lstPatches_->setObjectName(QStringLiteral("lstPatches"));
    lstPatches_->setWordWrap(true);
    lstPatches_->setAcceptDrops(false);
    lstPatches_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lblMorePatches_->setBuddy(lstPatches_);
    grid->addWidget(lstPatches_, 6, 0, 1, 2);
    listButtons_ = new QWidget(fPatch_);
    listButtons_->setObjectName(QStringLiteral("fPatchList"));
    auto* listColumn = new QVBoxLayout(listButtons_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    cmdPatchUp_ = iconButton(listButtons_, "cmdPatchUp", "go-up", QStyle::SP_ArrowUp);
    cmdPatchDown_ = iconButton(listButtons_, "cmdPatchDown", "go-down", QStyle::SP_ArrowDown);
    cmdRemovePatch_ =
        iconButton(listButtons_, "cmdRemovePatch", "list-remove", QStyle::SP_DialogDiscardButton);
    listColumn->addWidget(cmdPatchUp_);
    listColumn->addWidget(cmdPatchDown_);
    listColumn->addWidget(cmdRemovePatch_);
    listColumn->addStretch(1);
    grid->addWidget(listButtons_, 6, 2);
    row("lblPatched", lblPatched_, "txPatched", txPatched_, "cmdPatched", cmdPatched_, 7);
    // For an SMD image only: the layout of the result, and the plain image for IPS patches.
    fSmd_ = new QWidget(fPatch_);
    fSmd_->setObjectName(QStringLiteral("fSmd"));
    auto* smdRows = new QVBoxLayout(fSmd_);
    smdRows->setContentsMargins(0, 0, 0, 0);
    auto* layoutRow = new QHBoxLayout;
    lblLayout_ = new QLabel(fSmd_);
    lblLayout_->setObjectName(QStringLiteral("lblLayout"));
    optLayoutSmd_ = new QRadioButton(fSmd_);
    optLayoutSmd_->setObjectName(QStringLiteral("optLayoutSmd"));
    optLayoutSmd_->setChecked(true);
    optLayoutBin_ = new QRadioButton(fSmd_);
    optLayoutBin_->setObjectName(QStringLiteral("optLayoutBin"));
    layoutRow->addWidget(lblLayout_);
    layoutRow->addWidget(optLayoutSmd_);
    layoutRow->addWidget(optLayoutBin_);
    layoutRow->addStretch(1);
    smdRows->addLayout(layoutRow);
    chkPlain_ = new QCheckBox(fSmd_);
    chkPlain_->setObjectName(QStringLiteral("chkPlain"));
    smdRows->addWidget(chkPlain_);
    grid->addWidget(fSmd_, 9, 0, 1, 3);
    chkFixChecksum_ = new QCheckBox(fPatch_);
    chkFixChecksum_->setObjectName(QStringLiteral("chkFixChecksum"));
    grid->addWidget(chkFixChecksum_, 10, 0, 1, 3);
    chkFixRomEnd_ = new QCheckBox(fPatch_);
    chkFixRomEnd_->setObjectName(QStringLiteral("chkFixRomEnd"));
    grid->addWidget(chkFixRomEnd_, 11, 0, 1, 3);
    chkData_ = new QCheckBox(fPatch_);
    chkData_->setObjectName(QStringLiteral("chkData"));
    grid->addWidget(chkData_, 12, 0, 1, 3);
    QLabel* noLabel = nullptr;
    row(nullptr, noLabel, "txData", txData_, "cmdData", cmdData_, 12);
    root->addWidget(fPatch_);

    auto* line1 = new QFrame(this);
    line1->setObjectName(QStringLiteral("Line1"));
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    root->addWidget(line1);

    auto* infoRow = new QHBoxLayout;
    picture1_ = new QLabel(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    // The shell's patcher artwork when the program carries it.
    const QString artwork = QStringLiteral(":/app/ips.svg");
    const QIcon art =
        QFile::exists(artwork) ? QIcon(artwork) : style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    picture1_->setPixmap(art.pixmap(48, 48));
    picture1_->setAlignment(Qt::AlignTop);
    lblInfo_ = new QLabel(this);
    lblInfo_->setObjectName(QStringLiteral("lblInfo"));
    lblInfo_->setWordWrap(true);
    infoRow->addWidget(picture1_);
    infoRow->addWidget(lblInfo_, 1);
    root->addLayout(infoRow);

    auto* line2 = new QFrame(this);
    line2->setObjectName(QStringLiteral("Line2"));
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Sunken);
    root->addWidget(line2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdPatch_ = new QPushButton(this);
    cmdPatch_->setObjectName(QStringLiteral("cmdPatch"));
    cmdPatch_->setDefault(true);
    cmdClose_ = new QPushButton(this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(cmdPatch_);
    buttons->addWidget(cmdClose_);
    root->addLayout(buttons);
    root->addStretch(1);

    connect(chkData_, &QCheckBox::toggled, this, [this] { applyDataState(); });
    connect(cmdOrig_, &QToolButton::clicked, this,
            [this] { txOrig_->setText(firstOf(OpenRomDialog(this, 4))); });
    connect(cmdIPS_, &QToolButton::clicked, this, [this] { txIPS_->setText(OpenIpsDialog(this)); });
    connect(cmdAddPatches_, &QToolButton::clicked, this, [this] { addPatches(OpenIpsDialogs(this)); });
    connect(cmdPatchUp_, &QToolButton::clicked, this, [this] { moveListEntry(-1); });
    connect(cmdPatchDown_, &QToolButton::clicked, this, [this] { moveListEntry(1); });
    connect(cmdRemovePatch_, &QToolButton::clicked, this, [this] { removeListEntries(); });
    auto* removeKey = new QShortcut(QKeySequence::Delete, lstPatches_);
    removeKey->setContext(Qt::WidgetShortcut);
    connect(removeKey, &QShortcut::activated, this, [this] { removeListEntries(); });
    // The header fixes are remembered as last ticked.
    chkFixChecksum_->setChecked(settingValue(settings::section::Patcher, settings::key::FixChecksum) ==
                                QLatin1String("1"));
    chkFixRomEnd_->setChecked(settingValue(settings::section::Patcher, settings::key::FixRomEnd) ==
                              QLatin1String("1"));
    auto remember = [this](QCheckBox* box, std::string_view key) {
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
            if (auto written = writeSetting(settings::section::Patcher, key,
                                            on ? QStringLiteral("1") : QStringLiteral("0"));
                !written)
                reportSettingsFailure(this, written.error());
        });
    };
    remember(chkFixChecksum_, settings::key::FixChecksum);
    remember(chkFixRomEnd_, settings::key::FixRomEnd);
    connect(cmdPatched_, &QToolButton::clicked, this,
            [this] { txPatched_->setText(SaveRomDialog(this, 0)); });
    connect(cmdData_, &QToolButton::clicked, this,
            [this] { txData_->setText(firstOf(OpenRomDialog(this, 5))); });
    connect(cmdPatch_, &QPushButton::clicked, this, [this] { patchNow(); });
    // The chooser of the file box the keyboard is in, else the image's; none while patching.
    addKeys(QKeySequence::Open, [this] {
        const QWidget* at = focusWidget();
        (at == txIPS_        ? cmdIPS_
         : at == lstPatches_ ? cmdAddPatches_
         : at == txData_     ? cmdData_
                             : cmdOrig_)
            ->click();
    });
    connect(cmdClose_, &QPushButton::clicked, this, [this] {
        if (!working()) unloadTool();
    });
}

void frmIPSPatcher::localize() {
    LocalizeOptions options;
    // The picture has no caption; setting one would replace its image. The patch's line is
    // written from the patch itself.
    options.skipCaption = [this](QObject* o) { return o == picture1_ || o == lblPatchInfo_; };
    localizeWindow(this, kSection, options);
}

// The extra chunk's box and button follow the tick; an unticked box also looks inactive.
void frmIPSPatcher::applyDataState() {
    const bool on = chkData_->isChecked();
    txData_->setEnabled(on);
    cmdData_->setEnabled(on);
    QPalette pal = txData_->palette();
    const QPalette& window = palette();
    pal.setColor(QPalette::Disabled, QPalette::Base, window.color(QPalette::Inactive, QPalette::Window));
    pal.setColor(QPalette::Active, QPalette::Base, window.color(QPalette::Active, QPalette::Base));
    pal.setColor(QPalette::Inactive, QPalette::Base, window.color(QPalette::Inactive, QPalette::Base));
    txData_->setPalette(pal);
}

void frmIPSPatcher::dragEnterEvent(QDragEnterEvent* event) {
    if (!job_->running() && !droppedPaths(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void frmIPSPatcher::dropEvent(QDropEvent* event) {
    const QStringList files = droppedPaths(event->mimeData());
    if (job_->running() || files.isEmpty()) return;
    event->acceptProposedAction();
    acceptDropped(files);
}

void frmIPSPatcher::acceptDropped(const QStringList& paths) {
    if (job_->running()) return;
    const DroppedPaths sorted = sortDroppedPaths(paths);
    // One patch replaces the patch; several, or any once a list is made, are added to it.
    if (sorted.patches.size() == 1 && lstPatches_->count() == 0) {
        txIPS_->setText(sorted.patch);
    } else if (!sorted.patches.isEmpty()) {
        QStringList rest = sorted.patches;
        if (txIPS_->text().trimmed().isEmpty()) txIPS_->setText(rest.takeFirst());
        addPatches(rest);
    }
    if (!sorted.image.isEmpty()) {
        txOrig_->setText(sorted.image);
        if (txPatched_->text().trimmed().isEmpty()) txPatched_->setText(suggestPatchedName(sorted.image));
    }
}

QStringList frmIPSPatcher::patchPaths() const {
    QStringList out;
    if (!txIPS_->text().trimmed().isEmpty()) out << txIPS_->text();
    for (int i = 0; i < lstPatches_->count(); ++i) out << lstPatches_->item(i)->data(kPathRole).toString();
    return out;
}

void frmIPSPatcher::addPatches(const QStringList& paths) {
    QListWidgetItem* last = nullptr;
    for (const QString& path : paths) {
        if (path.trimmed().isEmpty()) continue;
        last = new QListWidgetItem(lstPatches_);
        last->setData(kPathRole, path);
        last->setData(kIdRole, ++nextEntryId_);
        last->setData(kStudiedRole, false);
        last->setText(QFileInfo(path).fileName());
        last->setToolTip(QDir::toNativeSeparators(path));
    }
    if (!last) return;
    lstPatches_->setCurrentItem(last);
    applyListState();
    studyListEntries();
}

// The list and its buttons show only once there is a second patch; then the list takes
// the window's spare height.
void frmIPSPatcher::applyListState() {
    const bool on = lstPatches_->count() > 0;
    lblMorePatches_->setVisible(on);
    lstPatches_->setVisible(on);
    listButtons_->setVisible(on);
    auto* root = static_cast<QVBoxLayout*>(layout());
    root->setStretch(0, on ? 1 : 0);
    root->setStretch(root->count() - 1, on ? 0 : 1);
    growToContents();
}

// Controls shown later need their room: the frame grows to hold them (the work area scrolls
// when the main window is smaller).
void frmIPSPatcher::growToContents() {
    if (!isVisible()) return;  // shown at its full size anyway
    layout()->activate();
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->resize(frame->size().expandedTo(frame->minimumSizeHint()));
    else if (isWindow())
        resize(size().expandedTo(minimumSizeHint()));
}

// Up from the list's first entry trades places with the patch in the box above it.
void frmIPSPatcher::moveListEntry(int by) {
    const int at = lstPatches_->currentRow();
    if (at < 0 || job_->running()) return;
    const int to = at + by;
    if (to >= lstPatches_->count()) return;
    if (to < 0) {
        QListWidgetItem* item = lstPatches_->item(at);
        const QString first = txIPS_->text();
        txIPS_->setText(item->data(kPathRole).toString());
        if (first.trimmed().isEmpty()) {
            delete item;
        } else {
            item->setData(kPathRole, first);
            item->setData(kIdRole, ++nextEntryId_);
            item->setData(kStudiedRole, false);
            item->setText(QFileInfo(first).fileName());
            item->setToolTip(QDir::toNativeSeparators(first));
        }
        applyListState();
        studyListEntries();
        return;
    }
    QListWidgetItem* item = lstPatches_->takeItem(at);
    lstPatches_->insertItem(to, item);
    lstPatches_->setCurrentItem(item);
}

void frmIPSPatcher::removeListEntries() {
    if (job_->running()) return;
    const bool hadFocus = lstPatches_->hasFocus() || listButtons_->isAncestorOf(focusWidget());
    const int row = lstPatches_->currentRow();
    const QList<QListWidgetItem*> chosen = lstPatches_->selectedItems();
    if (chosen.isEmpty() && row >= 0) delete lstPatches_->item(row);
    for (QListWidgetItem* item : chosen) delete item;
    if (lstPatches_->count() > 0) lstPatches_->setCurrentRow(std::clamp(row, 0, lstPatches_->count() - 1));
    applyListState();
    // The keyboard stays near the list when it goes.
    if (lstPatches_->count() == 0 && hadFocus) cmdAddPatches_->setFocus(Qt::OtherFocusReason);
}

// Each entry reads "file name" over the patch's own line, studied on the worker, one batch
// at a time; entries added meanwhile are studied by the next batch.
void frmIPSPatcher::studyListEntries() {
    if (listJob_->running()) return;
    std::vector<std::pair<int, std::filesystem::path>> entries;
    for (int i = 0; i < lstPatches_->count(); ++i) {
        const QListWidgetItem* item = lstPatches_->item(i);
        if (item->data(kStudiedRole).toBool()) continue;
        entries.emplace_back(item->data(kIdRole).toInt(), toPath(item->data(kPathRole).toString()));
    }
    if (entries.empty()) return;
    using Studied = std::vector<std::pair<int, Result<patch::PatchInfo>>>;
    listJob_->run<Studied>(
        [entries, invalid = msg(Msg::InvalidIPS).toStdString()](const Job::Worker&) {
            Studied studied;
            for (const auto& [id, path] : entries)
                studied.emplace_back(id, patch::studyPatchFile(path, invalid));
            return studied;
        },
        [this](Studied studied) {
            if (listJob_->stopRequested()) return;
            for (const auto& [id, info] : studied) {
                for (int i = 0; i < lstPatches_->count(); ++i) {
                    QListWidgetItem* item = lstPatches_->item(i);
                    if (item->data(kIdRole).toInt() != id) continue;
                    item->setData(kStudiedRole, true);
                    item->setText(QFileInfo(item->data(kPathRole).toString()).fileName() + QLatin1Char('\n') +
                                  describe(info));
                }
            }
            studyListEntries();
        });
}

// The SMD choices show for an image whose content is in the SMD layout; its head is enough.
void frmIPSPatcher::studyImageLayout() {
    const bool smd = rom::fileIsSmd(toPath(txOrig_->text()));
    if (smd == inputIsSmd_) return;
    inputIsSmd_ = smd;
    // Each new SMD image starts from the engine's choice: written as it came.
    optLayoutSmd_->setChecked(true);
    chkPlain_->setChecked(false);
    fSmd_->setVisible(smd);
    growToContents();
}

void frmIPSPatcher::patchNow() {
    if (job_->running()) return;
    struct Check {
        bool missing;
        Msg message;
        QToolButton* button;
    };
    const QStringList patches = patchPaths();
    const Check checks[] = {
        {txOrig_->text().trimmed().isEmpty(), Msg::SelRomPErr, cmdOrig_},
        {patches.isEmpty(), Msg::SelIPSPErr, cmdIPS_},
        {txPatched_->text().trimmed().isEmpty(), Msg::SelDstPErr, cmdPatched_},
    };
    for (const Check& c : checks) {
        if (c.missing) {
            ask(this, PromptIcon::Error, PromptButtons::Ok, appTitle(), msg(c.message));
            c.button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    const QString orig = txOrig_->text(), patched = txPatched_->text();
    // Nothing this run reads may become its output: a patch, the extra chunk, or the
    // archive the image comes from (it would be replaced by the image alone).
    QStringList inputs = patches;
    if (chkData_->isChecked() && !txData_->text().trimmed().isEmpty()) inputs << txData_->text();
    if (rom::isArchiveFile(toPath(orig))) inputs << orig;
    for (const QString& input : inputs) {
        if (!convert::sameFile(toPath(patched), toPath(input))) continue;
        ask(this, PromptIcon::Error, PromptButtons::Ok, patched,
            msg(Msg::PatchedOverInput, QStringLiteral("%r"), patched));
        cmdPatched_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QPointer<frmIPSPatcher> alive(this);
    // An archive may hold several images: which one is asked before anything runs.
    const std::optional<QString> entry = chooseImageEntry(this, orig);
    if (!alive || !entry) return;
    // A file in the way is replaced only when the user says so; the image itself is named as such.
    // A folder there is no file to replace: the write fails on it and says so.
    if (const QFileInfo there(patched); there.exists() && !there.isDir()) {
        const QString question = convert::sameFile(toPath(patched), toPath(orig))
                                     ? msg(Msg::OverwriteOriginal, QStringLiteral("%r"), orig)
                                     : msg(Msg::OverwriteMSG);
        const PromptAnswer answer =
            ask(this, PromptIcon::Warning, PromptButtons::YesNo, patched, question, PromptAnswer::No);
        if (!alive || answer != PromptAnswer::Yes) return;
    }
    runPatch(orig, *entry, patches, patched);
}

void frmIPSPatcher::setBusy(bool busy) {
    fPatch_->setEnabled(!busy);
    cmdPatch_->setEnabled(!busy);
    cmdClose_->setEnabled(!busy);
}

// A file of no patch format at all is told with the language's own InvalidIPS text.
QString frmIPSPatcher::reason(const Error& e) {
    return e.is(ErrorCategory::Patch, patch::kUnknownPatchError) ? msg(Msg::InvalidIPS) : errorText(e);
}

// With several patches, the failing one is named with its place, in the user's language.
QString frmIPSPatcher::stepReason(const Error& e) const {
    QString text = reason(e);
    if (!run_ || run_->patchPaths.size() < 2) return text;
    static const QRegularExpression step(QStringLiteral("^patch (\\d+) of (\\d+) \\((.*?)\\): "));
    const QRegularExpressionMatch m = step.match(QString::fromStdString(e.description()));
    if (!m.hasMatch()) return text;
    const int k = m.captured(1).toInt();
    if (k < 1 || k > run_->patchPaths.size()) return text;
    if (text.startsWith(m.captured(0))) text = text.mid(m.capturedLength(0));
    return fillIn(msg(Msg::PatchStep), {QString::number(k), QString::number(run_->patchPaths.size()),
                                        QDir::toNativeSeparators(run_->patchPaths[k - 1])}) +
           QLatin1Char(' ') + text;
}

void frmIPSPatcher::cantPatch(const QString& why) {
    // The reason stays on the status line after the box, on one line.
    QString line = msg(Msg::CantPatch) + QLatin1Char(' ') + why;
    line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    SetStatusText(line.simplified());
    ask(this, PromptIcon::Error, PromptButtons::Ok, appTitle(),
        msg(Msg::CantPatch) + QStringLiteral("\r\n\r\n") + why);
}

// The second step of a run: a chunk chosen after the first apply is read into the kept
// inputs; the chain is applied again over them when the chunk or the options ask for it;
// then the result is written.
Result<frmIPSPatcher::Step> frmIPSPatcher::saveStep(Step step,
                                                    const std::optional<std::filesystem::path>& chunk,
                                                    bool applyAgain, const patch::ChainOptions& options,
                                                    const std::filesystem::path& output) {
    if (chunk) {
        if (auto read = patch::readChainChunk(step.inputs, *chunk); !read) return read.error();
        // The chunk comes before the fixes and the layout: the chain is run again with it.
        applyAgain = true;
    }
    if (applyAgain) {
        auto applied = patch::applyChain(step.inputs, options);
        if (!applied) return applied.error();
        step.applied = std::move(applied).value();
    }
    if (auto saved = patch::saveChainResult(output, step.applied); !saved) return saved.error();
    return step;
}

// Reading and patching run on the worker; the chunk question comes after the patch, as the
// user knows it; then the chunk, the fixes and the save run on the worker again.
void frmIPSPatcher::runPatch(const QString& orig, const QString& entry, const QStringList& patches,
                             const QString& patched) {
    Run run;
    run.patched = patched;
    run.patchPaths = patches;
    run.options.apply.invalidIpsText = msg(Msg::InvalidIPS).toStdString();
    run.options.fixChecksum = chkFixChecksum_->isChecked();
    run.options.fixRomEnd = chkFixRomEnd_->isChecked();
    if (inputIsSmd_) {
        run.options.plain = chkPlain_->isChecked();
        run.options.layout = optLayoutBin_->isChecked() ? patch::OutputLayout::Bin : patch::OutputLayout::Smd;
    }
    patch::ChainFilesJob request;
    request.rom = toPath(orig);
    if (!entry.isEmpty()) request.romEntry = entry.toStdString();
    // Any patch the file holds: its format is read from it, not from its name.
    for (const QString& path : patches) request.patches.push_back(toPath(path));
    run_ = std::move(run);
    SetStatusText(msg(Msg::Patching, QStringLiteral("%s"), orig));
    setBusy(true);
    barShown_ = false;
    job_->run<Result<Step>>(
        [request, options = run_->options](const Job::Worker& worker) -> Result<Step> {
            auto inputs = patch::readChainInputs(request);
            if (!inputs) return inputs.error();
            patch::ChainOptions withProgress = options;
            withProgress.apply.progress = worker.progress();
            auto applied = patch::applyChain(inputs.value(), withProgress);
            if (!applied) return applied.error();
            return Step{std::move(inputs).value(), std::move(applied).value()};
        },
        [this](Result<Step> got) { patchApplied(std::move(got)); });
}

void frmIPSPatcher::patchApplied(Result<Step> got) {
    if (barShown_) host().setProgressVisible(false);
    barShown_ = false;
    if (job_->stopRequested()) return setBusy(false);
    if (!got) {
        setBusy(false);
        return cantPatch(stepReason(got.error()));
    }
    run_->step = std::move(got).value();
    QString chunk;
    if (chkData_->isChecked()) {
        chunk = txData_->text();
        if (chunk.trimmed().isEmpty()) {
            const QPointer<frmIPSPatcher> alive(this);
            const PromptAnswer answer = ask(this, PromptIcon::Warning, PromptButtons::YesNo, appTitle(),
                                            msg(Msg::SelChunkErr), PromptAnswer::Yes);
            if (!alive) return;
            if (answer != PromptAnswer::Yes) {
                SetStatusText(appMessage());  // nothing was written
                return setBusy(false);
            }
            chunk.clear();
        }
    }
    saveRun(chunk, false);
}

// The kept inputs go to the worker and come back with the result; the window keeps nothing
// the worker touches meanwhile.
void frmIPSPatcher::saveRun(const QString& chunk, bool applyAgain) {
    std::optional<std::filesystem::path> chunkPath;
    if (!chunk.isEmpty()) chunkPath = toPath(chunk);
    job_->run<Result<Step>>(
        [step = std::move(run_->step), chunkPath, applyAgain, options = run_->options,
         output = toPath(run_->patched)](const Job::Worker&) mutable {
            return saveStep(std::move(step), chunkPath, applyAgain, options, output);
        },
        [this, applyAgain](Result<Step> got) {
            if (applyAgain)
                headerFixed(std::move(got));
            else
                patchSaved(std::move(got));
        });
}

// "Its header matches", or what does not; empty for an image without a header.
QString frmIPSPatcher::headerText(const rom::HeaderState& h) {
    if (!h.known) return {};
    if (h.ok()) return msg(Msg::HeaderMatches);
    QStringList parts;
    if (!h.checksumOk())
        parts << fillIn(msg(Msg::HeaderChecksumOff), {hex(h.storedChecksum, 4), hex(h.computedChecksum, 4)});
    if (!h.romEndOk()) parts << fillIn(msg(Msg::HeaderRomEndOff), {hex(h.romEnd, 8), hex(h.lastByte, 8)});
    return parts.join(QLatin1Char(' '));
}

QString frmIPSPatcher::overlapText() const {
    QStringList lines;
    for (const patch::Overlap& o : run_->step.applied.overlaps) {
        QStringList ranges;
        const std::size_t listed = std::min(o.ranges.size(), kListedRanges);
        for (std::size_t i = 0; i < listed; ++i)
            ranges << QString::fromStdString(patch::offsetText(o.ranges[i].first) + "-" +
                                             patch::offsetText(o.ranges[i].last));
        QString where = ranges.join(QStringLiteral(", "));
        if (o.ranges.size() > listed)
            where += QLatin1Char(' ') +
                     fillIn(msg(Msg::PatchOverlapMore), {QString::number(o.ranges.size() - listed)});
        auto name = [this](std::size_t i) { return QFileInfo(run_->patchPaths[qsizetype(i)]).fileName(); };
        lines << fillIn(msg(Msg::PatchOverlap), {QString::number(o.later + 1), name(o.later),
                                                 QString::number(o.earlier + 1), name(o.earlier), where});
    }
    return lines.join(QStringLiteral("\r\n\r\n"));
}

void frmIPSPatcher::patchSaved(Result<Step> got) {
    setBusy(false);
    if (job_->stopRequested()) return;
    if (!got) return cantPatch(stepReason(got.error()));
    run_->step = std::move(got).value();
    const patch::ChainApplied& applied = run_->step.applied;
    const QString header = headerText(applied.headerAfter);
    SetStatusText(msg(Msg::DstMsg, QStringLiteral("%r"), run_->patched) +
                  (header.isEmpty() ? QString() : QLatin1Char(' ') + header));
    const QPointer<frmIPSPatcher> alive(this);
    // Two patches that change the same bytes: the later one's are kept, and the user is told.
    if (!applied.overlaps.empty()) {
        ask(this, PromptIcon::Warning, PromptButtons::Ok, run_->patched, overlapText());
        if (!alive) return;
    }
    // A header the patches left out of step with the image, where the image's own was in
    // step: the game may refuse to start, so the fix is offered. A header already out of
    // step before patching is only told.
    const rom::HeaderState &before = applied.headerBefore, &after = applied.headerAfter;
    const bool fixChecksum = after.known && !after.checksumOk() && before.known && before.checksumOk();
    const bool fixRomEnd = after.known && !after.romEndOk() && before.known && before.romEndOk();
    if (fixChecksum || fixRomEnd) {
        const PromptAnswer answer = ask(this, PromptIcon::Question, PromptButtons::YesNo, run_->patched,
                                        fillIn(msg(Msg::FixHeaderAsk), {header}), PromptAnswer::Yes);
        if (!alive) return;
        if (answer == PromptAnswer::Yes) {
            run_->options.fixChecksum = run_->options.fixChecksum || fixChecksum;
            run_->options.fixRomEnd = run_->options.fixRomEnd || fixRomEnd;
            setBusy(true);
            return saveRun({}, true);
        }
    }
    finishRun();
}

void frmIPSPatcher::headerFixed(Result<Step> got) {
    setBusy(false);
    if (job_->stopRequested()) return;
    if (!got) return cantPatch(stepReason(got.error()));
    run_->step = std::move(got).value();
    const QString header = headerText(run_->step.applied.headerAfter);
    SetStatusText(msg(Msg::DstMsg, QStringLiteral("%r"), run_->patched) +
                  (header.isEmpty() ? QString() : QLatin1Char(' ') + header));
    finishRun();
}

void frmIPSPatcher::finishRun() {
    const QString patched = run_->patched;
    run_.reset();  // the inputs are no longer needed
    if (ask(this, PromptIcon::Question, PromptButtons::YesNo, patched, msg(Msg::PatchedOK),
            PromptAnswer::Yes) == PromptAnswer::Yes)
        ShowInLauncher(patched);
}

// The one line under the patch's box: its format, what it turns into what, and the image
// it was made for, in the user's language; or why it is no patch.
QString frmIPSPatcher::describe(const Result<patch::PatchInfo>& studied) {
    if (!studied) return reason(studied.error());
    const patch::PatchInfo& info = studied.value();
    const QLocale locale;
    auto size = [&locale](std::uint64_t bytes) {
        return locale.formattedDataSize(static_cast<qint64>(bytes), 2, QLocale::DataSizeIecFormat);
    };
    auto crc = [](std::uint32_t value) {
        return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
    };
    switch (info.format) {
        case patch::PatchFormat::Ips:
            return msg(Msg::PatchInfoIps, QStringLiteral("%1"), QString::number(info.recordCount));
        case patch::PatchFormat::Bps:
        case patch::PatchFormat::Ups: {
            QString text =
                msg(info.format == patch::PatchFormat::Bps ? Msg::PatchInfoBps : Msg::PatchInfoUps);
            text.replace(QStringLiteral("%1"), size(info.sourceSize.value_or(0)));
            text.replace(QStringLiteral("%2"), crc(info.sourceCrc32.value_or(0)));
            text.replace(QStringLiteral("%3"), size(info.targetSize.value_or(0)));
            text.replace(QStringLiteral("%4"), crc(info.targetCrc32.value_or(0)));
            return text;
        }
        case patch::PatchFormat::Xdelta: {
            QString text = msg(Msg::PatchInfoXdelta);
            text.replace(QStringLiteral("%1"), size(info.targetSize.value_or(0)));
            text.replace(QStringLiteral("%2"), QString::number(info.windowCount.value_or(0)));
            text.replace(QStringLiteral("%3"), size(info.sourceSize.value_or(0)));
            text.replace(QStringLiteral("%4"), QString::fromStdString(info.secondary));
            if (!info.sourceName.empty() && !info.targetName.empty()) {
                QString names = msg(Msg::PatchInfoXdeltaNames);
                names.replace(QStringLiteral("%1"), QString::fromStdString(info.sourceName));
                names.replace(QStringLiteral("%2"), QString::fromStdString(info.targetName));
                text += QLatin1Char(' ') + names;
            }
            return text;
        }
    }
    return {};
}

void frmIPSPatcher::studyPatchFile() {
    const QString path = txIPS_->text().trimmed();
    if (path.isEmpty()) {
        lblPatchInfo_->clear();
        return;
    }
    // One study at a time; a name typed meanwhile is studied when this one is done.
    if (infoJob_->running()) return;
    infoJob_->run<Result<patch::PatchInfo>>(
        [file = toPath(path), invalid = msg(Msg::InvalidIPS).toStdString()](const Job::Worker&) {
            return patch::studyPatchFile(file, invalid);
        },
        [this, path](Result<patch::PatchInfo> studied) {
            if (infoJob_->stopRequested()) return;
            if (txIPS_->text().trimmed() == path)
                lblPatchInfo_->setText(describe(studied));
            else if (!infoTimer_->isActive())
                studyPatchFile();
        });
}

void frmIPSPatcher::closeEvent(QCloseEvent* event) {
    // A patch in progress stops at its next record; nothing is written for it. The status
    // line is no longer this tool's.
    stopWork();
    SetStatusText(appMessage());
    ToolWindow::closeEvent(event);
}

}  // namespace vantorel::gui
