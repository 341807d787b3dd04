/*
 * Narrows the rows of a CTrafficModel by up to three conditions that must all hold; each setter
 * stores one and has the rows tested again.
 */
#include "app/TrafficFilter.h"

#include "app/TrafficModel.h"

void CTrafficFilter::SetDirection(std::optional<LineDirection> direction)
{
    m_direction = direction;
    invalidateFilter();
}

void CTrafficFilter::SetProtocol(std::optional<TrafficProtocol> protocol)
{
    m_protocol = protocol;
    invalidateFilter();
}

void CTrafficFilter::SetText(const QString& text)
{
    // Blanks alone become an empty text, which lets every row through.
    m_text = text.trimmed();
    invalidateFilter();
}

bool CTrafficFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // Unchecked cast: the source must be a CTrafficModel.
    const auto* model = static_cast<const CTrafficModel*>(sourceModel());
    const TrafficProtocol protocol = model->Protocol(sourceRow);
    if (m_direction && protocol != TrafficProtocol::Port && model->Direction(sourceRow) != *m_direction)
        return false;
    if (m_protocol && protocol != *m_protocol)
        return false;
    if (m_text.isEmpty())
        return true;
    // Last, as it needs a copy of the whole frame and its column texts.
    const TrafficFrame f = model->Frame(sourceRow);
    for (const int column : {CTrafficModel::ProtocolColumn, CTrafficModel::NameColumn, CTrafficModel::FieldsColumn,
                             CTrafficModel::BytesColumn}) {
        if (CTrafficModel::ColumnText(f, column).contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
