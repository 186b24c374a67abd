// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalMime.h"

#include <QMimeData>

namespace scope {

QMimeData *SeriesMimeData(int seriesId)
{
    auto *data = new QMimeData;
    data->setData(SeriesMimeType, QByteArray::number(seriesId));
    return data;
}

std::optional<int> SeriesFromMimeData(const QMimeData *data)
{
    if (!data || !data->hasFormat(SeriesMimeType))
        return std::nullopt;
    bool ok = false;
    const int id = data->data(SeriesMimeType).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

} // namespace scope
