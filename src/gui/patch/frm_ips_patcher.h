#pragma once

#include <QString>
#include <filesystem>
#include <optional>

#include "engine/patch/patch_chain.h"
#include "engine/patch/patch_format.h"
#include "gui/common/tool_window.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace vantorel::gui {

// The IPS patcher, "frmIPSPatcher": an image, a patch (and optionally further patches,
// applied after it in the list's order) and a destination, optionally an extra chunk
// appended to the result and the header fixed; files can also be dropped on it.
class frmIPSPatcher : public ToolWindow {
    Q_OBJECT
public:
    explicit frmIPSPatcher(QWidget* parent = nullptr);

    // A path handed over like a drop.
    void takePath(const QString& path) override { acceptDropped({path}); }
    void acceptDropped(const QStringList& paths);
    void acceptFiles(const QStringList& paths) override { acceptDropped(paths); }

    bool isPatching() const { return job_->running(); }

    // Every patch of the run in the order they apply: the patch box's, then the list's.
    QStringList patchPaths() const;
    // Appends patches to the list, each described once it is read.
    void addPatches(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void localize();
    void applyDataState();
    void patchNow();
    // What a step of a patch run hands back from the worker: the inputs it read, kept so
    // the chunk and a header fix redo the chain from them, and the chain's result.
    struct Step {
        patch::ChainInputs inputs;
        patch::ChainApplied applied;
    };
    // The run in progress, owned by the window thread.
    struct Run {
        QString patched;
        QStringList patchPaths;
        patch::ChainOptions options;
        Step step;
    };
    void runPatch(const QString& orig, const QString& entry, const QStringList& patches,
                  const QString& patched);
    void studyPatchFile();
    static QString describe(const Result<patch::PatchInfo>& studied);
    void patchApplied(Result<Step> got);
    void saveRun(const QString& chunk, bool applyAgain);
    static Result<Step> saveStep(Step step, const std::optional<std::filesystem::path>& chunk,
                                 bool applyAgain, const patch::ChainOptions& options,
                                 const std::filesystem::path& output);
    void patchSaved(Result<Step> got);
    void headerFixed(Result<Step> got);
    void finishRun();
    QString stepReason(const Error& e) const;
    static QString headerText(const rom::HeaderState& after);
    QString overlapText() const;
    void studyImageLayout();
    void studyListEntries();
    void applyListState();
    void growToContents();
    void moveListEntry(int by);
    void removeListEntries();
    void cantPatch(const QString& why);
    static QString reason(const Error& e);
    void setBusy(bool busy);

    Job* job_ = nullptr;
    std::optional<Run> run_;
    Job* infoJob_ = nullptr;
    QTimer* infoTimer_ = nullptr;
    bool barShown_ = false;

    QGroupBox* fPatch_ = nullptr;
    QLabel* lblOriginal_ = nullptr;
    QLineEdit* txOrig_ = nullptr;
    QToolButton* cmdOrig_ = nullptr;
    QLabel* lblPatch_ = nullptr;
    QLabel* lblPatchInfo_ = nullptr;
    QLineEdit* txIPS_ = nullptr;
    QToolButton* cmdIPS_ = nullptr;
    QToolButton* cmdAddPatches_ = nullptr;
    QLabel* lblMorePatches_ = nullptr;
    QListWidget* lstPatches_ = nullptr;
    QWidget* listButtons_ = nullptr;
    QToolButton* cmdPatchUp_ = nullptr;
    QToolButton* cmdPatchDown_ = nullptr;
    QToolButton* cmdRemovePatch_ = nullptr;
    Job* listJob_ = nullptr;
    int nextEntryId_ = 0;
    bool inputIsSmd_ = false;
    QWidget* fSmd_ = nullptr;
    QLabel* lblLayout_ = nullptr;
    QRadioButton* optLayoutSmd_ = nullptr;
    QRadioButton* optLayoutBin_ = nullptr;
    QCheckBox* chkPlain_ = nullptr;
    QCheckBox* chkFixChecksum_ = nullptr;
    QCheckBox* chkFixRomEnd_ = nullptr;
    QLabel* lblPatched_ = nullptr;
    QLineEdit* txPatched_ = nullptr;
    QToolButton* cmdPatched_ = nullptr;
    QCheckBox* chkData_ = nullptr;
    QLineEdit* txData_ = nullptr;
    QToolButton* cmdData_ = nullptr;
    QLabel* lblInfo_ = nullptr;
    QLabel* picture1_ = nullptr;
    QPushButton* cmdPatch_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

}  // namespace vantorel::gui
