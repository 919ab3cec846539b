#pragma once

#include <QString>
#include <QStringList>

namespace vantorel::gui {

enum class ConvertDirection { SmdToBin, BinToSmd };

// The status line while entry `index` (from 1) of `count` converts: "path : 2/5" for SMD
// to BIN, "ROM path :2/5" for BIN to SMD.
QString conversionStatus(ConvertDirection direction, const QString& source, int index, int count);

// The closing warning: ErrCNV, ":", a blank line, then each failed destination on its own
// line.
QString failureReport(const QString& errCnv, const QStringList& failedDestinations);

// How many names a question lists before it only counts the rest.
inline constexpr int kListedNames = 10;

// `names` one per line, the first kListedNames of them, then `andMore` (with "%1" the
// count of the rest) on a line of its own when there are more.
QString listedNames(const QStringList& names, const QString& andMore);

}  // namespace vantorel::gui
