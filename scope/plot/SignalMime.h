// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

class QMimeData;

namespace scope {

// What a signal dragged onto a plot carries: the id of its series in the
// window's SeriesStore, as decimal text under this type.
inline const QString SeriesMimeType = QStringLiteral("application/x-corvane-scope-series");

QMimeData *SeriesMimeData(int seriesId);
std::optional<int> SeriesFromMimeData(const QMimeData *data);

} // namespace scope
