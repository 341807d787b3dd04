/*
 * Decides which traffic rows a view shows. Each setter stores one condition and invalidates the
 * filter, so that Qt tests the rows again, and a row must pass every condition that is set.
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
    m_text = text.trimmed();
    invalidateFilter();
}

bool CTrafficFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // The cast is unchecked: the source model must be a CTrafficModel.
    const auto* model = static_cast<const CTrafficModel*>(sourceModel());
    const TrafficFrame& f = model->Frame(sourceRow);
    if (m_direction && f.protocol != TrafficProtocol::Port && f.direction != *m_direction)
        return false;
    if (m_protocol && f.protocol != *m_protocol)
        return false;
    if (m_text.isEmpty())
        return true;
    // Time, clock and direction are not searched. This test comes last because it formats cell
    // texts anew for each row.
    for (const int column : {CTrafficModel::ProtocolColumn, CTrafficModel::NameColumn, CTrafficModel::FieldsColumn,
                             CTrafficModel::BytesColumn}) {
        if (CTrafficModel::ColumnText(f, column).contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
