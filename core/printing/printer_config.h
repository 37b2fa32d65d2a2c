#pragma once
// Which receipt printer the till uses and how it prints, as the settings
// keep it, and the transport that reaches it.
#include "core/printing/printer_transport.h"

#include <QString>

#include <memory>
#include <optional>

struct PrinterConfig
{
    enum class Kind
    {
        None,
        Network,
        Queue,
        Device,
    };

    Kind kind = Kind::None;
    // host[:port] for a network printer, the queue's name, or the device path.
    QString address;
    // The paper's printable width in dots: 576 (80 mm), 512, or 384 (58 mm).
    int widthDots = 576;
    bool autoPrint = false;
    bool cut = true;
    bool drawerForCash = false;
    // The drawer connector's pin pair as ESC p numbers it: 0 (pin 2) or 1 (pin 5).
    int drawerPin = 0;

    bool operator==(const PrinterConfig&) const = default;
};

namespace printing
{

// The paper widths a receipt can be laid out for.
inline constexpr int kWidthsDots[] = {576, 512, 384};
inline constexpr quint16 kDefaultNetworkPort = 9100;

bool isSupportedWidth(int dots);

struct NetworkAddress
{
    QString host;
    quint16 port = kDefaultNetworkPort;

    bool operator==(const NetworkAddress&) const = default;
};

// "host", "host:port", "[v6]" or "[v6]:port"; an IPv6 address without
// brackets is taken whole as the host. Nothing for an empty host, a port
// that is not 1..65535, or stray brackets.
std::optional<NetworkAddress> parseNetworkAddress(const QString& text);

} // namespace printing

// The transport for the configured printer. Connects to nothing yet. Throws
// PrinterError when no printer is chosen or its address cannot be used.
std::unique_ptr<PrinterTransport> makeTransport(const PrinterConfig& config);
