/*
 * Maps protocols and directions to the fixed texts shown in rows.
 */
#include "decode/TrafficFrame.h"

const char* ProtocolName(TrafficProtocol protocol)
{
    switch (protocol) {
    case TrafficProtocol::Port: return "端口";
    case TrafficProtocol::Framed: return "机芯协议";
    case TrafficProtocol::SensorRegister: return "ISP寄存器";
    case TrafficProtocol::PelcoD: return "Pelco-D";
    case TrafficProtocol::CustomFreeze: return "自定义";
    case TrafficProtocol::Visca: return "VISCA";
    case TrafficProtocol::Hitachi: return "日立";
    case TrafficProtocol::BootLoader: return "引导加载";
    case TrafficProtocol::Download: return "下载";
    case TrafficProtocol::Raw: return "原始数据";
    }
    // Reached only by a value outside the enumeration; a new protocol needs its own case above or
    // it shows as blank.
    return "";
}

const char* DirectionName(const TrafficFrame& frame)
{
    // Port events carry a default direction of Sent, so they are tested first.
    if (frame.protocol == TrafficProtocol::Port)
        return "-";
    return frame.direction == LineDirection::Sent ? "发送" : "接收";
}
