// The bytes the program sends to the receipt printer for one stored sale,
// written to a file or sent to a network printer, so a receipt can be checked
// without a till:
//   escpos-receipt --db PATH --sale ID --width DOTS (--out FILE | --to HOST:PORT) [--png FILE]
// --png also writes the picture the job carries, dot for dot, as a PNG.
// The database is opened read-only; the shop's details come from the
// program's preferences unless given with --shop-name, --shop-phone,
// --shop-address, --currency and --logo.
#include "core/db/areas/sale_rows.h"
#include "core/db/areas/sales.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "core/db/sqlite/sqlite_statement.h"
#include "core/documents/pdf_service.h"
#include "core/printing/escpos.h"
#include "core/printing/printer_config.h"
#include "core/printing/printer_transport.h"
#include "core/printing/thermal_receipt.h"
#include "core/settings/settings_service.h"

#include "tool_support.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <sqlite3.h>

#include <exception>
#include <optional>

namespace
{

// Reports an error under the tool's name. Each caller below returns its exit code right after
// calling it: 2 for bad arguments, 1 for a failed read, layout or write.
void fail(const QString& message)
{
    tool::fail("escpos-receipt", message);
}

// A missing sale comes back as an empty optional rather than an exception, so main can give its
// own "no sale" message. Errors while reading still reach main's catch.
std::optional<Sale> readSale(DbConnection& db, qint64 id)
{
    // The id is bound as a parameter and not pasted into the SQL. Only the first matching row is
    // stepped to and read.
    DbStatement select = db.prepare(rows::select(rows::kSaleColumns, "FROM sales WHERE id = ?"));
    select.bindAll(id);
    if (!select.step())
        return std::nullopt;
    return rows::readSale(select);
}

} // namespace

int main(int argc, char** argv)
{
    // Laying out the receipt needs fonts, never a screen.
    tool::drawOffscreen();
    // The application object has to exist before the parser processes the arguments and before any
    // receipt is laid out.
    QGuiApplication app(argc, argv);
    tool::nameAsTheProgram();

    QCommandLineParser parser;
    tool::describe(parser, QStringLiteral("Writes the ESC/POS bytes of one sale's thermal receipt."));
    const QCommandLineOption dbOpt = tool::readOnlyDatabaseOption();
    const QCommandLineOption saleOpt(QStringLiteral("sale"), QStringLiteral("The sale's id."), QStringLiteral("ID"));
    // When --width is absent, the default 576 is used. A value that is not a number, or any other
    // width, is rejected once parsing is done.
    const QCommandLineOption widthOpt(QStringLiteral("width"), QStringLiteral("Paper width in dots: 576, 512 or 384."),
                                      QStringLiteral("DOTS"), QStringLiteral("576"));
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("File to write the bytes to."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption toOpt(QStringLiteral("to"), QStringLiteral("Network printer to send the bytes to."),
                                   QStringLiteral("HOST:PORT"));
    const QCommandLineOption drawerOpt(QStringLiteral("drawer"), QStringLiteral("Open the cash drawer in the job."));
    const QCommandLineOption noCutOpt(QStringLiteral("no-cut"), QStringLiteral("Leave the paper uncut."));
    const QCommandLineOption nameOpt(QStringLiteral("shop-name"), QStringLiteral("The shop's name."),
                                     QStringLiteral("TEXT"));
    const QCommandLineOption phoneOpt(QStringLiteral("shop-phone"), QStringLiteral("The shop's phone."),
                                      QStringLiteral("TEXT"));
    const QCommandLineOption addressOpt(QStringLiteral("shop-address"), QStringLiteral("The shop's address."),
                                        QStringLiteral("TEXT"));
    const QCommandLineOption currencyOpt = tool::currencyOption();
    const QCommandLineOption logoOpt(QStringLiteral("logo"), QStringLiteral("The logo picture; empty for none."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption pngOpt(QStringLiteral("png"),
                                    QStringLiteral("Also write the printed picture, one pixel a dot, as a PNG."),
                                    QStringLiteral("FILE"));
    parser.addOptions({dbOpt, saleOpt, widthOpt, outOpt, toOpt, drawerOpt, noCutOpt, nameOpt, phoneOpt, addressOpt,
                       currencyOpt, logoOpt, pngOpt});
    // process stops the program on an unknown option, so the checks below only ever see options
    // that are known.
    parser.process(app);

    bool idOk = false;
    const qint64 saleId = parser.value(saleOpt).toLongLong(&idOk);
    bool widthOk = false;
    const int width = parser.value(widthOpt).toInt(&widthOk);
    // Setting both --out and --to, or neither, makes the two isSet results equal, and that is
    // rejected. A missing --sale gives an empty value whose conversion fails, so idOk is false.
    if (!parser.isSet(dbOpt) || !idOk || parser.isSet(outOpt) == parser.isSet(toOpt)) {
        fail(QStringLiteral("usage: --db PATH --sale ID --width DOTS (--out FILE | --to HOST:PORT); see --help"));
        return 2;
    }
    // For example, --width 500 parses as a number but is not a supported width, so it is refused
    // here, and the raw text is echoed back.
    if (!widthOk || !printing::isSupportedWidth(width)) {
        fail(QStringLiteral("the width must be 576, 512 or 384 dots, not ") + parser.value(widthOpt));
        return 2;
    }
    // The address is parsed before the database is opened, so a bad --to fails with the usage code
    // 2 without touching the file.
    std::optional<printing::NetworkAddress> target;
    if (parser.isSet(toOpt)) {
        target = printing::parseNetworkAddress(parser.value(toOpt));
        if (!target) {
            fail(QStringLiteral("not a printer address: ") + parser.value(toOpt));
            return 2;
        }
    }
    const QString dbPath = parser.value(dbOpt);
    // A missing database is exit code 1, like the other failures that come from the data rather
    // than the arguments.
    if (!tool::databaseExists("escpos-receipt", dbPath))
        return 1;

    Sale sale;
    QList<SaleItem> items;
    try {
        // The database is opened read-only, so the tool cannot change any stored sale. The
        // connection goes out of scope at the end of this block, before the layout begins.
        SqliteConnection db(dbPath, SQLITE_OPEN_READONLY);
        const std::optional<Sale> found = readSale(db, saleId);
        if (!found) {
            fail(QStringLiteral("no sale %1 in %2").arg(saleId).arg(dbPath));
            return 1;
        }
        sale = *found;
        // The items are read through the same connection, and only after the sale itself has been
        // found.
        items = sales::getSaleItems(db, saleId);
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot read the sale: ") + QString::fromUtf8(e.what()));
        return 1;
    }

    // The stored preferences are loaded first, and then each option that was given overrides one
    // field. Fields whose options are not set keep their stored values.
    SettingsService settings;
    settings.load();
    ReceiptShop shop = ReceiptShop::fromSettings(settings);
    if (parser.isSet(nameOpt))
        shop.name = parser.value(nameOpt);
    if (parser.isSet(phoneOpt))
        shop.phone = parser.value(phoneOpt);
    if (parser.isSet(addressOpt))
        shop.address = parser.value(addressOpt);
    if (parser.isSet(currencyOpt))
        shop.currency = parser.value(currencyOpt);
    if (parser.isSet(logoOpt)) {
        const QString logo = parser.value(logoOpt);
        // An empty --logo clears the logo. Leaving out --logo altogether keeps the stored one.
        shop.logoPath = logo.isEmpty() ? std::nullopt : std::optional<QString>(logo);
    }

    ThermalOptions options;
    options.widthDots = width;
    options.cut = !parser.isSet(noCutOpt);
    options.openDrawer = parser.isSet(drawerOpt);
    QByteArray bytes;
    try {
        // The printer bytes and the PNG come from separate calls. The picture is rendered from the
        // width alone, so --drawer and --no-cut have no effect on it.
        bytes = ThermalReceipt::job(sale, items, shop, options);
        if (parser.isSet(pngOpt)) {
            const QString png = parser.value(pngOpt);
            const QImage printed = escpos::toMonochrome(ThermalReceipt::render(sale, items, shop, width));
            // A failed PNG save returns 1 before any bytes are written to the file or sent to the
            // printer.
            if (!printed.save(png, "PNG")) {
                fail(QStringLiteral("cannot write ") + png);
                return 1;
            }
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot lay out the receipt: ") + QString::fromUtf8(e.what()));
        return 1;
    }

    // With --to, the bytes go only to the printer, because the exclusive check above guarantees
    // that --out is unset.
    if (target) {
        try {
            NetworkPrinter printer(target->host, target->port);
            printer.send(bytes);
        } catch (const std::exception& e) {
            fail(QStringLiteral("cannot send to the printer: ") + QString::fromUtf8(e.what()));
            return 1;
        }
        return 0;
    }
    const QString out = parser.value(outOpt);
    QFile file(out);
    // Truncate makes sure a longer old file leaves no stale bytes at its end. A short write or a
    // failed flush counts as a failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        fail(QStringLiteral("cannot write ") + out + QStringLiteral(": ") + file.errorString());
        return 1;
    }
    return 0;
}
