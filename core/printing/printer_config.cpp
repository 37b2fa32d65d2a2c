/*
 * Turns the saved printer settings into a transport. parseNetworkAddress splits a network address
 * into host and optional port, and isSupportedWidth checks a paper width against the fixed list.
 * makeTransport picks the transport class from the configured kind. Any kind whose address is
 * empty or cannot be parsed ends in the same PrinterError, thrown at the end of makeTransport.
 */
#include "core/printing/printer_config.h"

#include <algorithm>
#include <iterator>

namespace
{

PrinterError noPrinter()
{
    return PrinterError(QStringLiteral("لم تُحدَّد طابعة الإيصالات"));
}

// Gives nothing unless the text is a decimal number in 1..65535 made only of ASCII digits. For
// example, "9100" gives 9100, while "+9100", "0" and "70000" give nothing.
std::optional<quint16> parsePort(const QString& text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // toUInt accepts a sign and spaces; a port is digits only.
    const bool digitsOnly = !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    if (!ok || !digitsOnly || port == 0 || port > 65535)
        return std::nullopt;
    return static_cast<quint16>(port);
}

} // namespace

namespace printing
{

bool isSupportedWidth(int dots)
{
    return std::find(std::begin(kWidthsDots), std::end(kWidthsDots), dots) != std::end(kWidthsDots);
}

std::optional<NetworkAddress> parseNetworkAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    NetworkAddress address;
    QString portText;
    // In the bracketed form, the host is what lies between '[' and the first ']'. Anything after
    // ']' must be ':' and a non-empty port. For example, "[fe80::1]:9100" gives host fe80::1 and
    // port 9100, while "[fe80::1]x" gives nothing.
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        address.host = trimmed.mid(1, close - 1);
        const QString rest = trimmed.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return std::nullopt;
            portText = rest.mid(1);
            if (portText.isEmpty())
                return std::nullopt;
        }
    } else if (trimmed.count(QLatin1Char(':')) == 1) {
        // Exactly one colon means host:port. Two or more colons without brackets fall to the
        // bare-host case, so an unbracketed IPv6 address is kept whole and gets the default port.
        const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
        address.host = trimmed.left(colon);
        portText = trimmed.mid(colon + 1);
        if (portText.isEmpty())
            return std::nullopt;
    } else {
        address.host = trimmed; // a bare name, or an IPv6 address without a port
    }
    // A bracket left in the host, as in "a]:80" or "[a]b]", or a space inside it, makes the
    // address unusable.
    if (address.host.isEmpty() || address.host.contains(QLatin1Char('[')) || address.host.contains(QLatin1Char(']'))
        || address.host.contains(QLatin1Char(' '))) {
        return std::nullopt;
    }
    // Without port text, the default port set in NetworkAddress stays.
    if (!portText.isEmpty()) {
        const std::optional<quint16> port = parsePort(portText);
        if (!port)
            return std::nullopt;
        address.port = *port;
    }
    return address;
}

} // namespace printing

std::unique_ptr<PrinterTransport> makeTransport(const PrinterConfig& config)
{
    const QString address = config.address.trimmed();
    // Network needs an address that parses; Queue and Device only need a non-empty one. Every case
    // that cannot build a transport breaks out to the one throw below, as None does.
    switch (config.kind) {
    case PrinterConfig::Kind::None:
        break;
    case PrinterConfig::Kind::Network:
        if (const std::optional<printing::NetworkAddress> parsed = printing::parseNetworkAddress(address))
            return std::make_unique<NetworkPrinter>(parsed->host, parsed->port);
        break;
    case PrinterConfig::Kind::Queue:
        if (!address.isEmpty())
            return std::make_unique<QueuePrinter>(address);
        break;
    case PrinterConfig::Kind::Device:
        if (!address.isEmpty())
            return std::make_unique<DevicePrinter>(address);
        break;
    }
    throw noPrinter();
}
