// The monitor's filters over the traffic rows: one direction, one protocol, a text to find.
#pragma once

#include <QSortFilterProxyModel>
#include <optional>

#include "decode/TrafficFrame.h"

class CTrafficFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // nullopt: every direction / protocol. Port events pass every direction.
    void SetDirection(std::optional<LineDirection> direction);
    void SetProtocol(std::optional<TrafficProtocol> protocol);
    // Found in the name, the fields or the bytes' hex, without regard to case.
    void SetText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::optional<LineDirection> m_direction;
    std::optional<TrafficProtocol> m_protocol;
    QString m_text;
};
