#include "gui/collection/collection_model.h"

#include <QApplication>
#include <QStyle>

namespace vantorel::gui {

CollectionModel::CollectionModel(QObject* parent) : QAbstractTableModel(parent) {
    QStyle* style = QApplication::style();
    icons_ = {style->standardIcon(QStyle::SP_DialogApplyButton),
              style->standardIcon(QStyle::SP_MessageBoxWarning),
              style->standardIcon(QStyle::SP_MessageBoxQuestion),
              style->standardIcon(QStyle::SP_MessageBoxCritical)};
}

void CollectionModel::setHeaders(const QStringList& headers) {
    headers_ = headers;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void CollectionModel::setStatusWords(const std::array<QString, 4>& words) {
    words_ = words;
    if (!rows_.empty()) emit dataChanged(index(0, ColStatus), index(rowCount() - 1, ColStatus));
}

void CollectionModel::setRows(std::vector<CollectionRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int CollectionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CollectionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CollectionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const CollectionRow& r = rows_[static_cast<std::size_t>(index.row())];
    const auto status = static_cast<std::size_t>(r.status);
    if (role == kStatusRole) return static_cast<int>(r.status);
    if (role == Qt::DecorationRole && index.column() == ColStatus) return icons_[status];
    if (role == Qt::ToolTipRole && index.column() == ColFile && !r.path.isEmpty()) return r.path;
    if (role == Qt::TextAlignmentRole && (index.column() == ColSize || index.column() == ColCrc))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != kSortRole) return {};
    switch (index.column()) {
        case ColStatus:
            return role == kSortRole ? QVariant(static_cast<int>(r.status)) : QVariant(words_[status]);
        case ColGame:
            return r.game;
        case ColFile:
            return r.file;
        case ColLayout:
            return r.layout;
        case ColSize:
            if (!r.size) return role == kSortRole ? QVariant(qulonglong(0)) : QVariant();
            return role == kSortRole ? QVariant(qulonglong(*r.size)) : QVariant(QString::number(*r.size));
        case ColCrc:
            if (!r.crc32) return role == kSortRole ? QVariant(qulonglong(0)) : QVariant();
            return role == kSortRole ? QVariant(qulonglong(*r.crc32))
                                     : QVariant(QStringLiteral("%1").arg(*r.crc32, 8, 16, QLatin1Char('0')));
        default:
            return {};
    }
}

QVariant CollectionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section < headers_.size() ? QVariant(headers_[section]) : QVariant();
}

CollectionFilter::CollectionFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(CollectionModel::kSortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

void CollectionFilter::setStatus(std::optional<RowStatus> status) {
    status_ = status;
    invalidateRowsFilter();
}

bool CollectionFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (!status_) return true;
    const QModelIndex i = sourceModel()->index(sourceRow, 0, sourceParent);
    return i.data(CollectionModel::kStatusRole).toInt() == static_cast<int>(*status_);
}

}  // namespace vantorel::gui
