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
#include "engine/patch/ips.h"
#include "engine/patch/patch_chain.h"
#include "engine/patch/patch_common.h"
#include "engine/patch/patch_format.h"
#include "engine/rom/checksum.h"
#include "engine/rom/layout.h"
#include "engine/rom/load_image.h"
#include "engine/rom/rom_range.h"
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

// What the header of an image says of it; `known` only for an image with a header.
struct HeaderState {
    bool known = false;
    std::uint16_t storedChecksum = 0, computedChecksum = 0;
    std::uint32_t romEnd = 0, lastByte = 0;
    bool checksumOk() const { return storedChecksum == computedChecksum; }
    bool romEndOk() const { return std::uint64_t{romEnd} == std::uint64_t{lastByte}; }
    bool ok() const { return checksumOk() && romEndOk(); }
};

HeaderState headerStateOf(std::span<const std::uint8_t> file) {
    HeaderState state;
    Bytes converted;
    std::span<const std::uint8_t> plain = file;
    if (rom::detectLayout(file) == rom::Layout::Smd) {
        auto bin = convert::smdToBin(file);
        if (!bin) return state;
        converted = std::move(bin).value();
        plain = converted;
    }
    if (plain.size() < 0x200 || !rom::hasSegaSignature(plain)) return state;
    state.known = true;
    const rom::ChecksumPair pair = rom::CalcChecksum(plain);
    state.storedChecksum = pair.stored();
    state.computedChecksum = pair.computed();
    state.romEnd = rom::romEnd(plain);
    state.lastByte = static_cast<std::uint32_t>(plain.size() - 1);
    return state;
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
    infoTimer_->setInterval(250);  // once the user stops typing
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
    struct Entry {
        int id;
        std::filesystem::path path;
        std::optional<Result<patch::PatchInfo>> studied;
    };
    auto entries = std::make_shared<std::vector<Entry>>();
    for (int i = 0; i < lstPatches_->count(); ++i) {
        const QListWidgetItem* item = lstPatches_->item(i);
        if (item->data(kStudiedRole).toBool()) continue;
        entries->push_back({item->data(kIdRole).toInt(), toPath(item->data(kPathRole).toString()), {}});
    }
    if (entries->empty()) return;
    listJob_->start(
        [entries, invalid = msg(Msg::InvalidIPS).toStdString()](const ProgressFn&) {
            for (Entry& e : *entries) {
                auto bytes = patch::LoadIpsFile(e.path);
                if (!bytes)
                    e.studied = bytes.error();
                else
                    e.studied = patch::studyPatch(bytes.value(), invalid);
            }
        },
        [this, entries] {
            if (listJob_->stopRequested()) return;
            for (const Entry& e : *entries) {
                if (!e.studied) continue;
                for (int i = 0; i < lstPatches_->count(); ++i) {
                    QListWidgetItem* item = lstPatches_->item(i);
                    if (item->data(kIdRole).toInt() != e.id) continue;
                    item->setData(kStudiedRole, true);
                    item->setText(QFileInfo(item->data(kPathRole).toString()).fileName() + QLatin1Char('\n') +
                                  describe(*e.studied));
                }
            }
            studyListEntries();
        });
}

// The SMD choices show for an image whose content is in the SMD layout; its head is enough.
void frmIPSPatcher::studyImageLayout() {
    bool smd = false;
    QFile f(txOrig_->text());
    if (QFileInfo(txOrig_->text()).isFile() && f.open(QIODevice::ReadOnly)) {
        const QByteArray start = f.read(16);
        smd = rom::isSmdLayout(std::span(reinterpret_cast<const std::uint8_t*>(start.constData()),
                                         static_cast<std::size_t>(start.size())),
                               static_cast<std::uint64_t>(f.size()));
    }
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

// What the worker hands back between the steps of one patch run. The inputs are kept so
// the chunk and a header fix redo the chain from them, as the command line does in one go.
struct frmIPSPatcher::Run {
    QString orig, entry, patched, chunk;
    QStringList patchPaths;
    patch::ChainOptions options;
    Bytes image, chunkBytes;
    std::vector<Bytes> patches;
    std::vector<std::string> names;
    std::optional<Result<patch::ChainApplied>> applied;
    std::optional<Result<void>> step;
    HeaderState before, after;

    // The chain over the kept inputs, written to the destination.
    void applyAndSave() {
        applied = patch::applyChain(image, patches, names, chunkBytes, options);
        if (!*applied) {
            step = applied->error();
            return;
        }
        step = patch::SavePatchedImage(toPath(patched), applied->value().image);
        if (*step) after = headerStateOf(applied->value().image);
    }
};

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
QString frmIPSPatcher::stepReason(const Error& e, const std::shared_ptr<Run>& run) const {
    QString text = reason(e);
    if (run->patchPaths.size() < 2) return text;
    static const QRegularExpression step(QStringLiteral("^patch (\\d+) of (\\d+) \\((.*?)\\): "));
    const QRegularExpressionMatch m = step.match(QString::fromStdString(e.description()));
    if (!m.hasMatch()) return text;
    const int k = m.captured(1).toInt();
    if (k < 1 || k > run->patchPaths.size()) return text;
    if (text.startsWith(m.captured(0))) text = text.mid(m.capturedLength(0));
    return fillIn(msg(Msg::PatchStep), {QString::number(k), QString::number(run->patchPaths.size()),
                                        QDir::toNativeSeparators(run->patchPaths[k - 1])}) +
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

// Loading and patching run on the worker; the chunk question comes after the patch, as the
// user knows it; then the chunk, the fixes and the save run on the worker again.
void frmIPSPatcher::runPatch(const QString& orig, const QString& entry, const QStringList& patches,
                             const QString& patched) {
    auto run = std::make_shared<Run>();
    run->orig = orig;
    run->entry = entry;
    run->patchPaths = patches;
    run->patched = patched;
    run->options.apply.invalidIpsText = msg(Msg::InvalidIPS).toStdString();
    run->options.fixChecksum = chkFixChecksum_->isChecked();
    run->options.fixRomEnd = chkFixRomEnd_->isChecked();
    if (inputIsSmd_) {
        run->options.plain = chkPlain_->isChecked();
        run->options.layout =
            optLayoutBin_->isChecked() ? patch::OutputLayout::Bin : patch::OutputLayout::Smd;
    }
    SetStatusText(msg(Msg::Patching, QStringLiteral("%s"), orig));
    setBusy(true);
    barShown_ = false;
    job_->start(
        [run](const ProgressFn& progress) {
            std::optional<std::string> entry;
            if (!run->entry.isEmpty()) entry = run->entry.toStdString();
            auto image = patch::LoadPatchTarget(toPath(run->orig), entry);
            if (!image) {
                run->applied = image.error();
                return;
            }
            run->image = std::move(image).value();
            // Any patch the file holds: its format is read from it, not from its name.
            for (const QString& path : run->patchPaths) {
                auto bytes = patch::LoadIpsFile(toPath(path));
                if (!bytes) {
                    run->applied = bytes.error();
                    return;
                }
                run->patches.push_back(std::move(bytes).value());
                run->names.push_back(toPath(path).string());
            }
            run->before = headerStateOf(run->image);
            patch::ChainOptions options = run->options;
            options.apply.progress = progress;
            run->applied = patch::applyChain(run->image, run->patches, run->names, {}, options);
        },
        [this, run] { patchApplied(run); });
}

void frmIPSPatcher::patchApplied(const std::shared_ptr<Run>& run) {
    if (barShown_) host().setProgressVisible(false);
    barShown_ = false;
    if (job_->stopRequested()) return setBusy(false);
    if (!*run->applied) {
        setBusy(false);
        return cantPatch(stepReason(run->applied->error(), run));
    }
    if (chkData_->isChecked()) {
        run->chunk = txData_->text();
        if (run->chunk.trimmed().isEmpty()) {
            const QPointer<frmIPSPatcher> alive(this);
            const PromptAnswer answer = ask(this, PromptIcon::Warning, PromptButtons::YesNo, appTitle(),
                                            msg(Msg::SelChunkErr), PromptAnswer::Yes);
            if (!alive) return;
            if (answer != PromptAnswer::Yes) {
                SetStatusText(appMessage());  // nothing was written
                return setBusy(false);
            }
            run->chunk.clear();
        }
    }
    job_->start(
        [run](const ProgressFn&) {
            if (run->chunk.isEmpty()) {
                // The chain's result is final: written as it is.
                run->step = patch::SavePatchedImage(toPath(run->patched), run->applied->value().image);
                if (*run->step) run->after = headerStateOf(run->applied->value().image);
                return;
            }
            // The chunk comes before the fixes and the layout: the chain is run again with it.
            auto chunk = patch::LoadExtraChunk(toPath(run->chunk));
            if (!chunk) {
                run->step = chunk.error();
                return;
            }
            run->chunkBytes = std::move(chunk).value();
            run->applyAndSave();
        },
        [this, run] { patchSaved(run); });
}

// "Its header matches", or what does not; empty for an image without a header.
QString frmIPSPatcher::headerText(const Run& run) {
    const HeaderState& h = run.after;
    if (!h.known) return {};
    if (h.ok()) return msg(Msg::HeaderMatches);
    QStringList parts;
    if (!h.checksumOk())
        parts << fillIn(msg(Msg::HeaderChecksumOff), {hex(h.storedChecksum, 4), hex(h.computedChecksum, 4)});
    if (!h.romEndOk()) parts << fillIn(msg(Msg::HeaderRomEndOff), {hex(h.romEnd, 8), hex(h.lastByte, 8)});
    return parts.join(QLatin1Char(' '));
}

QString frmIPSPatcher::overlapText(const Run& run) const {
    QStringList lines;
    for (const patch::Overlap& o : run.applied->value().overlaps) {
        QStringList ranges;
        const std::size_t listed = std::min(o.ranges.size(), kListedRanges);
        for (std::size_t i = 0; i < listed; ++i)
            ranges << QString::fromStdString(patch::offsetText(o.ranges[i].first) + "-" +
                                             patch::offsetText(o.ranges[i].last));
        QString where = ranges.join(QStringLiteral(", "));
        if (o.ranges.size() > listed)
            where += QLatin1Char(' ') +
                     fillIn(msg(Msg::PatchOverlapMore), {QString::number(o.ranges.size() - listed)});
        auto name = [&run](std::size_t i) { return QFileInfo(run.patchPaths[qsizetype(i)]).fileName(); };
        lines << fillIn(msg(Msg::PatchOverlap), {QString::number(o.later + 1), name(o.later),
                                                 QString::number(o.earlier + 1), name(o.earlier), where});
    }
    return lines.join(QStringLiteral("\r\n\r\n"));
}

void frmIPSPatcher::patchSaved(const std::shared_ptr<Run>& run) {
    setBusy(false);
    if (job_->stopRequested() || !run->step) return;
    if (!*run->step) return cantPatch(stepReason(run->step->error(), run));
    const QString header = headerText(*run);
    SetStatusText(msg(Msg::DstMsg, QStringLiteral("%r"), run->patched) +
                  (header.isEmpty() ? QString() : QLatin1Char(' ') + header));
    const QPointer<frmIPSPatcher> alive(this);
    // Two patches that change the same bytes: the later one's are kept, and the user is told.
    if (!run->applied->value().overlaps.empty()) {
        ask(this, PromptIcon::Warning, PromptButtons::Ok, run->patched, overlapText(*run));
        if (!alive) return;
    }
    // A header the patches left out of step with the image, where the image's own was in
    // step: the game may refuse to start, so the fix is offered. A header already out of
    // step before patching is only told.
    const HeaderState &before = run->before, &after = run->after;
    const bool fixChecksum = after.known && !after.checksumOk() && before.known && before.checksumOk();
    const bool fixRomEnd = after.known && !after.romEndOk() && before.known && before.romEndOk();
    if (fixChecksum || fixRomEnd) {
        const PromptAnswer answer = ask(this, PromptIcon::Question, PromptButtons::YesNo, run->patched,
                                        fillIn(msg(Msg::FixHeaderAsk), {header}), PromptAnswer::Yes);
        if (!alive) return;
        if (answer == PromptAnswer::Yes) {
            run->options.fixChecksum = run->options.fixChecksum || fixChecksum;
            run->options.fixRomEnd = run->options.fixRomEnd || fixRomEnd;
            setBusy(true);
            job_->start([run](const ProgressFn&) { run->applyAndSave(); }, [this, run] { headerFixed(run); });
            return;
        }
    }
    finishRun(run);
}

void frmIPSPatcher::headerFixed(const std::shared_ptr<Run>& run) {
    setBusy(false);
    if (job_->stopRequested() || !run->step) return;
    if (!*run->step) return cantPatch(stepReason(run->step->error(), run));
    const QString header = headerText(*run);
    SetStatusText(msg(Msg::DstMsg, QStringLiteral("%r"), run->patched) +
                  (header.isEmpty() ? QString() : QLatin1Char(' ') + header));
    finishRun(run);
}

void frmIPSPatcher::finishRun(const std::shared_ptr<Run>& run) {
    if (ask(this, PromptIcon::Question, PromptButtons::YesNo, run->patched, msg(Msg::PatchedOK),
            PromptAnswer::Yes) == PromptAnswer::Yes)
        ShowInLauncher(run->patched);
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
    if (infoJob_->running()) return infoTimer_->start();
    auto studied = std::make_shared<std::optional<Result<patch::PatchInfo>>>();
    infoJob_->start(
        [studied, file = toPath(path), invalid = msg(Msg::InvalidIPS).toStdString()](const ProgressFn&) {
            auto bytes = patch::LoadIpsFile(file);
            if (!bytes)
                *studied = bytes.error();
            else
                *studied = patch::studyPatch(bytes.value(), invalid);
        },
        [this, studied, path] {
            if (infoJob_->stopRequested() || !studied->has_value()) return;
            if (txIPS_->text().trimmed() == path) lblPatchInfo_->setText(describe(studied->value()));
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
