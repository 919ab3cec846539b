#include "gui/convert/frm_rom_conv.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>

#include "engine/common/settings.h"
#include "engine/convert/convert_batch.h"
#include "engine/convert/naming.h"
#include "gui/common/choosers.h"
#include "gui/common/dropped_files.h"
#include "gui/common/error_text.h"
#include "gui/common/host.h"
#include "gui/common/image_entry.h"
#include "gui/common/native_path.h"
#include "gui/common/prompt.h"
#include "gui/lang/app_state.h"
#include "gui/lang/localize.h"

namespace vantorel::gui {
using lang::Msg;

namespace {

constexpr const char* kSection = "frmRomConv";

template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

frmRomConv::~frmRomConv() = default;

frmRomConv::frmRomConv(QWidget* parent) : ToolWindow(parent) {
    setObjectName(QLatin1String(kSection));

    auto* panes = new QHBoxLayout;
    panes->addWidget(buildPane(smd_, "fBS", "SMD-->BIN", "lbOrgSMD", "lsOrgSmd", "cmdSelOrgSMD", "lbDestBin",
                               "lsDstBin", "cmdSelDestBIN", "cmdSMD2BIN", "Picture1"));
    panes->addWidget(buildPane(bin_, "fSB", "BIN-->SMD", "lbOrgBin", "lsOrgBin", "cmdSelOrgBIN", "lbDestSMD",
                               "lsDstSmd", "cmdSelDestSMD", "cmdBIN2SMD", "Picture2"));

    runOut_ = named(new QPushButton(QStringLiteral("ID_CLOSE"), this), "cmdRunOut");
    connect(runOut_, &QPushButton::clicked, this, [this] {
        if (!busy_) unloadTool();
    });
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(runOut_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addLayout(bottom);

    // Frames keep their captions and picture controls have none; lists use size 8.
    LocalizeOptions options;
    options.skipCaption = [](QObject* o) {
        return qobject_cast<QGroupBox*>(o) || qobject_cast<QToolButton*>(o) ||
               qobject_cast<QListWidget*>(o) || o->objectName().startsWith(QLatin1String("Picture"));
    };
    localizeWindow(this, QLatin1String(kSection), options);
    SetRomFolder();
    job_ = newJob();
    connect(job_, &Job::progressed, this, [](qint64 done, qint64 total) {
        ShowProgress(static_cast<int>(total), static_cast<int>(done), QString(), true);
    });
}

QGroupBox* frmRomConv::buildPane(Pane& p, const char* frameName, const char* caption, const char* sourceLabel,
                                 const char* sourceList, const char* addButton, const char* destLabel,
                                 const char* destList, const char* folderButton, const char* convertButton,
                                 const char* picture) {
    p.frame = named(new QGroupBox(QLatin1String(caption), this), frameName);
    p.frame->setAcceptDrops(true);
    p.frame->installEventFilter(this);

    auto makeList = [&](const char* name, QAbstractItemView::SelectionMode mode) {
        auto* list = named(new QListWidget(p.frame), name);
        list->setSelectionMode(mode);
        QFont f = list->font();
        f.setPointSize(8);
        list->setFont(f);
        return list;
    };
    auto makePictureButton = [&](const char* name, QStyle::StandardPixmap icon) {
        auto* b = named(new QToolButton(p.frame), name);
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        return b;
    };

    // Made in reading order, which is the order Tab visits them: each heading's button on
    // its right comes before the list under it.
    auto* orgLabel = named(new QLabel(QStringLiteral("ID_ORIG"), p.frame), sourceLabel);
    p.addButton = makePictureButton(addButton, QStyle::SP_DialogOpenButton);
    p.sources = makeList(sourceList, QAbstractItemView::ExtendedSelection);
    auto* arrow = named(new QLabel(p.frame), picture);
    arrow->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(16, 16));
    arrow->setAlignment(Qt::AlignCenter);
    auto* destLabelWidget = named(new QLabel(QStringLiteral("ID_DEST"), p.frame), destLabel);
    p.folderButton = makePictureButton(folderButton, QStyle::SP_DirOpenIcon);
    p.destinations = makeList(destList, QAbstractItemView::SingleSelection);
    p.convertButton = named(new QPushButton(QStringLiteral("ID_CONVERT"), p.frame), convertButton);

    auto* grid = new QGridLayout(p.frame);
    grid->addWidget(orgLabel, 0, 0);
    grid->addWidget(p.addButton, 0, 1, Qt::AlignRight);
    grid->addWidget(p.sources, 1, 0, 1, 2);
    grid->addWidget(arrow, 2, 0, 1, 2);
    grid->addWidget(destLabelWidget, 3, 0);
    grid->addWidget(p.folderButton, 3, 1, Qt::AlignRight);
    grid->addWidget(p.destinations, 4, 0, 1, 2);
    grid->addWidget(p.convertButton, 5, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    const ConvertDirection d = p.direction;
    connect(p.addButton, &QToolButton::clicked, this, [this, d] { chooseSources(pane(d)); });
    connect(p.folderButton, &QToolButton::clicked, this, [this, d] { chooseDestinationFolder(pane(d)); });
    connect(p.destinations, &QListWidget::itemDoubleClicked, this,
            [this, d](QListWidgetItem*) { chooseDestinationFolder(pane(d)); });
    connect(p.convertButton, &QPushButton::clicked, this, [this, d] { convert(pane(d)); });

    // Delete takes the selected sources and their destinations off the pane.
    auto* remove = new QAction(p.sources);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    p.sources->addAction(remove);
    connect(remove, &QAction::triggered, this, [this, d] { removeSelected(pane(d)); });
    return p.frame;
}

namespace {

// Where a source entry keeps the file to read and, for an archive, the image inside it; the
// text shown may be the archive's name with the entry's.
constexpr int kPathRole = Qt::UserRole;
constexpr int kEntryRole = Qt::UserRole + 1;
// Whether the source was flagged as the wrong layout for its pane.
constexpr int kFlaggedRole = Qt::UserRole + 2;

convert::SourceLayout layoutOf(const QString& path, const QString& entry) {
    return convert::sourceLayout(
        toPath(path), entry.isEmpty() ? std::nullopt : std::optional<std::string>(entry.toStdString()));
}

convert::Direction engineDirection(ConvertDirection d) {
    return d == ConvertDirection::SmdToBin ? convert::Direction::SmdToBin : convert::Direction::BinToSmd;
}

// A source whose content the pane would turn into garbage: said on its entry, before the
// batch, though the user may still convert it.
QString mismatchOf(ConvertDirection pane, convert::SourceLayout layout) {
    if (!convert::garbledBy(engineDirection(pane), layout)) return {};
    return msg(pane == ConvertDirection::BinToSmd ? Msg::SrcLooksSmd : Msg::SrcLooksBin);
}

}  // namespace

void frmRomConv::addSources(ConvertDirection d, const QStringList& paths) {
    QList<Source> picked;
    for (const QString& path : paths) {
        if (path.isEmpty()) continue;
        const std::optional<QString> entry = chooseImageEntry(this, path);
        if (!entry) continue;  // unreadable archive (said) or the choice cancelled
        picked.append({path, *entry});
    }
    addPicked(d, picked);
}

void frmRomConv::addPicked(ConvertDirection d, const QList<Source>& sources) {
    Pane& p = pane(d);
    const char* extension = d == ConvertDirection::SmdToBin ? ".bin" : ".smd";
    for (const Source& s : sources) {
        auto* item = new QListWidgetItem(
            s.entry.isEmpty() ? s.path : s.path + QLatin1Char('(') + s.entry + QLatin1Char(')'));
        item->setData(kPathRole, s.path);
        item->setData(kEntryRole, s.entry);
        const QString mismatch = mismatchOf(d, layoutOf(s.path, s.entry));
        item->setData(kFlaggedRole, !mismatch.isEmpty());
        if (!mismatch.isEmpty()) {
            item->setToolTip(mismatch);
            item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
        }
        p.sources->addItem(item);
        const std::string destination =
            s.entry.isEmpty()
                ? convert::destinationFor(toNative(s.path), extension)
                : convert::destinationForArchiveEntry(toNative(s.path), s.entry.toStdString(), extension);
        p.destinations->addItem(fromNative(destination));
    }
    p.sources->selectAll();
}

void frmRomConv::acceptFiles(const QStringList& paths) {
    if (busy_) return;
    // A plain file joins the pane its name says; an archive's image the pane its own name
    // says, or its content when the name says neither.
    QList<Source> smd, bin;
    for (const QString& path : paths) {
        if (path.isEmpty()) continue;
        const std::optional<QString> entry = chooseImageEntry(this, path);
        if (!entry) continue;
        const QString name = entry->isEmpty() ? path : *entry;
        bool isSmd = name.endsWith(QLatin1String(".smd"), Qt::CaseInsensitive);
        if (!entry->isEmpty() && !isSmd && !name.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive))
            isSmd = layoutOf(path, *entry) == convert::SourceLayout::Smd;
        (isSmd ? smd : bin).append({path, *entry});
    }
    if (!smd.isEmpty()) addPicked(ConvertDirection::SmdToBin, smd);
    if (!bin.isEmpty()) addPicked(ConvertDirection::BinToSmd, bin);
}

void frmRomConv::removeSelected(Pane& p) {
    if (busy_) return;
    for (int k = p.sources->count() - 1; k >= 0; --k) {
        if (!p.sources->item(k)->isSelected()) continue;
        delete p.sources->takeItem(k);
        if (k < p.destinations->count()) delete p.destinations->takeItem(k);
    }
}

void frmRomConv::chooseSources(Pane& p) {
    if (busy_) return;
    const QStringList paths = OpenRomDialog(this, p.direction == ConvertDirection::SmdToBin ? 3 : 4, true);
    if (paths.isEmpty() || paths.first().isEmpty()) return;
    addSources(p.direction, paths);
}

void frmRomConv::chooseDestinationFolder(Pane& p) {
    if (busy_) return;
    const QString folder = prompt().chooseFolder(this, msg(Msg::DestFolder), romFolder());
    if (folder.isEmpty()) return;
    const std::string native = toNative(folder);
    for (int k = 0; k < p.destinations->count(); ++k) {
        QListWidgetItem* item = p.destinations->item(k);
        item->setText(fromNative(convert::destinationInFolder(toNative(item->text()), native)));
    }
}

void frmRomConv::setBusy(bool busy) {
    busy_ = busy;
    for (Pane* p : {&smd_, &bin_}) {
        p->convertButton->setEnabled(!busy);
        p->addButton->setEnabled(!busy);
        p->folderButton->setEnabled(!busy);
    }
    runOut_->setEnabled(!busy);
}

void frmRomConv::convert(Pane& p) {
    if (busy_) return;
    auto refuse = [this] {
        ask(this, PromptIcon::Error, PromptButtons::Ok, appTitle(), msg(Msg::SelRomErr));
    };
    if (p.sources->count() == 0) return refuse();
    // The batch works on the entries selected when it starts.
    struct Candidate {
        Shown item;
        convert::BatchFile work;
        bool flagged;
    };
    QList<Candidate> candidates;
    for (int k = 0; k < p.sources->count(); ++k) {
        QListWidgetItem* source = p.sources->item(k);
        if (!source->isSelected() || k >= p.destinations->count()) continue;
        const QString path = source->data(kPathRole).toString();
        const QString entry = source->data(kEntryRole).toString();
        QListWidgetItem* destination = p.destinations->item(k);
        // An existing destination is replaced only once the user has said so below.
        candidates.append(
            {{source->text(), destination->text(), destination},
             {toPath(path), toPath(destination->text()),
              entry.isEmpty() ? std::nullopt : std::optional<std::string>(entry.toStdString()), false},
             source->data(kFlaggedRole).toBool()});
    }
    if (candidates.isEmpty()) return refuse();
    const int selected = static_cast<int>(candidates.size());
    const QPointer<frmRomConv> alive(this);

    // Sources of the wrong layout would come out garbled: converted only when the user says so.
    QStringList flagged;
    for (const Candidate& c : candidates)
        if (c.flagged) flagged << c.item.source;
    if (!flagged.isEmpty()) {
        const PromptAnswer answer =
            ask(this, PromptIcon::Warning, PromptButtons::YesNo, appTitle(),
                msg(Msg::LayoutMismatch) + QStringLiteral("\n\n") + listedNames(flagged, msg(Msg::AndMore)),
                PromptAnswer::No);
        if (!alive || busy_) return;
        if (answer != PromptAnswer::Yes) candidates.removeIf([](const Candidate& c) { return c.flagged; });
    }

    // Two sources written to one file would lose the first: refused before anything runs.
    convert::BatchRequest request{engineDirection(p.direction), {}};
    for (const Candidate& c : candidates) request.files.push_back(c.work);
    if (const std::vector<Error> refusals = convert::batchRefusals(request); !refusals.empty()) {
        QStringList why;
        for (const Error& e : refusals) why << errorText(e);
        ask(this, PromptIcon::Error, PromptButtons::Ok, appTitle(), why.join(QLatin1Char('\n')));
        return;
    }
    std::vector<convert::BatchEntry> entries;
    for (const Candidate& c : candidates) entries.push_back({c.work.source, c.work.destination});

    // Files already there are replaced only when the user says so, asked once for the batch.
    const std::vector<std::size_t> existing = convert::findExistingDestinations(entries);
    if (!existing.empty()) {
        QStringList names;
        for (std::size_t i : existing) names << candidates[static_cast<qsizetype>(i)].item.destination;
        const PromptAnswer answer =
            ask(this, PromptIcon::Warning, PromptButtons::YesNo, appTitle(),
                msg(Msg::OverwriteMany) + QStringLiteral("\n\n") + listedNames(names, msg(Msg::AndMore)),
                PromptAnswer::No);
        if (!alive || busy_) return;
        for (auto i = existing.rbegin(); i != existing.rend(); ++i) {
            if (answer == PromptAnswer::Yes)
                candidates[static_cast<qsizetype>(*i)].work.replaceExisting = true;
            else
                candidates.removeAt(static_cast<qsizetype>(*i));
        }
    }

    const int skipped = selected - static_cast<int>(candidates.size());
    if (candidates.isEmpty()) {
        SetStatusText(msg(Msg::CNVSkipped, QStringLiteral("%1"), QStringLiteral("0"), QStringLiteral("%2"),
                          QString::number(skipped)));
        return;
    }
    request.files.clear();
    shown_.clear();
    for (Candidate& c : candidates) {
        shown_.append(c.item);
        request.files.push_back(std::move(c.work));
    }
    direction_ = p.direction;
    skipped_ = skipped;
    failed_.clear();
    setBusy(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    host().setProgressVisible(true);
    ShowProgress(100, 0, QString(), false);
    SetStatusText(msg(Msg::CNVProg));

    // The worker converts file after file without waiting for the window, which tells what
    // happened, in order, as the job brings it.
    job_->run<Result<convert::BatchOutcome>>(
        [this, request = std::move(request)](const Job::Worker& worker) {
            convert::BatchEvents events;
            events.started = [this, &worker](std::size_t i) { worker.report([this, i] { fileStarted(i); }); };
            events.finished = [this, &worker](std::size_t i, const Result<void>& outcome) {
                worker.report([this, i, outcome] { fileFinished(i, outcome); });
            };
            return convert::convertBatch(request, worker.progress(), events);
        },
        [this](Result<convert::BatchOutcome> outcome) { finishBatch(outcome); });
}

void frmRomConv::fileStarted(std::size_t index) {
    SetStatusText(conversionStatus(direction_, shown_[static_cast<qsizetype>(index)].source,
                                   static_cast<int>(index) + 1, static_cast<int>(shown_.size())));
}

// The status line, the reason on a failed entry, and a box for each failure (the worker
// goes on meanwhile).
void frmRomConv::fileFinished(std::size_t index, const Result<void>& result) {
    const Shown& item = shown_[static_cast<qsizetype>(index)];
    if (result) {
        // Written whole, even when the stop came while it was being written.
        item.entry->setToolTip(QString());
        SetStatusText(msg(Msg::DstMsg, QStringLiteral("%r"), item.destination));
        return;
    }
    if (result.error().category() == ErrorCategory::Stopped) return;  // discarded whole
    // The reason stays on the entry, where the user can read it after the batch.
    item.entry->setToolTip(errorText(result.error()));
    failed_ << item.destination;
    if (!job_->stopRequested()) {
        const QPointer<frmRomConv> alive(this);
        QApplication::restoreOverrideCursor();
        ask(this, PromptIcon::Error, PromptButtons::Ok, appTitle(), msg(Msg::CantCNV1));
        if (!alive) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    SetStatusText(msg(Msg::CantCNV2));
}

void frmRomConv::finishBatch(const Result<convert::BatchOutcome>& outcome) {
    QApplication::restoreOverrideCursor();
    host().setProgressVisible(false);
    setBusy(false);
    const int total = static_cast<int>(shown_.size());
    shown_.clear();
    if (!outcome) {
        // The files changed under the batch since it was checked; nothing was written.
        ask(this, PromptIcon::Error, PromptButtons::Ok, appTitle(), errorText(outcome.error()));
        return;
    }
    const int written = static_cast<int>(outcome.value().written);
    if (job_->stopRequested() || outcome.value().stopped) {
        // The file in progress was discarded whole; the ones before it are written.
        SetStatusText(msg(Msg::CNVStopped, QStringLiteral("%1"), QString::number(written),
                          QStringLiteral("%2"), QString::number(total)));
        return;
    }
    if (skipped_ > 0)
        SetStatusText(msg(Msg::CNVSkipped, QStringLiteral("%1"), QString::number(written),
                          QStringLiteral("%2"), QString::number(skipped_)));
    if (failed_.isEmpty())
        ask(this, PromptIcon::Information, PromptButtons::Ok, appTitle(), msg(Msg::OKCNV));
    else
        ask(this, PromptIcon::Warning, PromptButtons::Ok, appTitle(),
            failureReport(msg(Msg::ErrCNV), failed_));
}

bool frmRomConv::eventFilter(QObject* watched, QEvent* event) {
    const bool smdPane = watched == smd_.frame;
    if (!smdPane && watched != bin_.frame) return ToolWindow::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (!busy_ && !droppedPaths(e->mimeData()).isEmpty())
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* e = static_cast<QDropEvent*>(event);
        const QStringList paths = droppedPaths(e->mimeData());
        if (busy_ || paths.isEmpty()) {
            e->ignore();
            return true;
        }
        addSources(smdPane ? ConvertDirection::SmdToBin : ConvertDirection::BinToSmd, paths);
        e->acceptProposedAction();
        return true;
    }
    return ToolWindow::eventFilter(watched, event);
}

void frmRomConv::closeEvent(QCloseEvent* event) {
    // A running batch stops at its next block; the files already written stay.
    stopWork();
    SetStatusText(appMessage());
    ToolWindow::closeEvent(event);
}

}  // namespace vantorel::gui
