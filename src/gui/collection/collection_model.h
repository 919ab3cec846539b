#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantorel::gui {

// What one row of a collection check says: an image found (verified, misnamed, unknown) or
// a game of the DAT that no image matched (missing).
enum class RowStatus { Verified, Misnamed, Unknown, Missing };

struct CollectionRow {
    RowStatus status = RowStatus::Unknown;
    QString game;
    QString file;  // as shown: relative to the collection folder, an entry as ARCHIVE(ENTRY)
    QString path;  // the file on disk (the archive for an entry); empty for a missing game
    QString layout;
    std::optional<std::uint64_t> size;
    std::optional<std::uint32_t> crc32;
};

// The result table. Rows arrive in batches so that a large collection is one reset, not
// thousands of inserts; the sort role gives numbers as numbers.
class CollectionModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColStatus, ColGame, ColFile, ColLayout, ColSize, ColCrc, ColumnCount };
    static constexpr int kSortRole = Qt::UserRole + 1;
    static constexpr int kStatusRole = Qt::UserRole + 2;

    explicit CollectionModel(QObject* parent = nullptr);

    // The header captions and the status words, in the language in use.
    void setHeaders(const QStringList& headers);
    void setStatusWords(const std::array<QString, 4>& words);
    void setRows(std::vector<CollectionRow> rows);
    void clear() { setRows({}); }
    const CollectionRow& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<CollectionRow> rows_;
    QStringList headers_;
    std::array<QString, 4> words_;
    std::array<QIcon, 4> icons_;
};

// Sorting by any column and keeping the rows of one status (none: all of them).
class CollectionFilter final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit CollectionFilter(QObject* parent = nullptr);
    void setStatus(std::optional<RowStatus> status);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::optional<RowStatus> status_;
};

}  // namespace vantorel::gui
