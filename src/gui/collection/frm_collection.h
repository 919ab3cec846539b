#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "gui/collection/collection_model.h"
#include "gui/common/tool_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace vantorel::gui {

// The collection checker, "frmCollection": a folder of images checked against a DAT, with
// the result as a table, the misnamed files renamed and the missing games saved as a DAT.
// It runs the same engine calls as the verify and rename commands.
class frmCollection : public ToolWindow {
    Q_OBJECT
public:
    explicit frmCollection(QWidget* parent = nullptr);
    ~frmCollection() override;

    // A dropped or handed-over folder fills the folder box, a file the DAT box.
    void takePath(const QString& path) override { acceptDropped({path}); }
    void acceptFiles(const QStringList& paths) override { acceptDropped(paths); }
    void acceptDropped(const QStringList& paths);

    void checkNow();
    void renameMisnamed();
    void saveMissing();

    const CollectionModel& model() const { return *model_; }

    struct Checked;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void localize();
    void chooseDat();
    void chooseFolder();
    void remember();
    void runCheck(std::function<void()> after = {});
    void checked(const std::shared_ptr<Checked>& result);
    void showCounts();
    void openRow(const QModelIndex& index);
    void setBusy(bool busy);

    Job* job_ = nullptr;
    std::shared_ptr<Checked> last_;
    CollectionModel* model_ = nullptr;
    CollectionFilter* filter_ = nullptr;

    QLabel* lblDat_ = nullptr;
    QLineEdit* txDat_ = nullptr;
    QToolButton* cmdDat_ = nullptr;
    QLabel* lblFolder_ = nullptr;
    QLineEdit* txFolder_ = nullptr;
    QToolButton* cmdFolder_ = nullptr;
    QPushButton* cmdCheck_ = nullptr;
    QPushButton* cmdStop_ = nullptr;
    QLabel* lblFilter_ = nullptr;
    QComboBox* cboFilter_ = nullptr;
    QTableView* grdResult_ = nullptr;
    QLabel* lblCounts_ = nullptr;
    QPushButton* cmdRename_ = nullptr;
    QPushButton* cmdSaveMissing_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

}  // namespace vantorel::gui
