// One garment label as the label printer gets it, written as a PNG so a
// label can be looked at and scanned without a printer:
//   label-png --db PATH --product ID [--variant N] [--size 50x30|40x25|58x40] [--dpi 203] --out FILE
// The database is opened read-only; --variant counts the product's sizes from
// 1 in their stored order; the currency comes from the program's preferences
// unless given with --currency.
#include "core/db/areas/catalogue.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "core/printing/label_sheet.h"
#include "core/settings/settings_service.h"

#include "tool_support.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>

#include <sqlite3.h>

#include <exception>
#include <optional>

namespace
{

// Reports a failure under the tool's name. main returns its own exit code after each call: 2 for
// bad arguments, 1 for a failed read or write.
void fail(const QString& message)
{
    tool::fail("label-png", message);
}

// The preset named "WxH" in millimetres.
std::optional<LabelLayout> presetNamed(const QString& name)
{
    // Each preset is formatted as width x height and compared exactly, and the first match wins.
    // So 50x30 finds the 50 by 30 mm preset, while 50X30 finds none and ends in the usage message.
    for (const LabelLayout& layout : LabelLayout::presets()) {
        if (name == QStringLiteral("%1x%2").arg(layout.widthMm).arg(layout.heightMm))
            return layout;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing the label needs fonts, never a screen.
    tool::drawOffscreen();
    QGuiApplication app(argc, argv);
    tool::nameAsTheProgram();

    QCommandLineParser parser;
    tool::describe(parser, QStringLiteral("Writes one product's label as a PNG."));
    const QCommandLineOption dbOpt = tool::readOnlyDatabaseOption();
    const QCommandLineOption productOpt(QStringLiteral("product"), QStringLiteral("The product's id."),
                                        QStringLiteral("ID"));
    const QCommandLineOption variantOpt(
        QStringLiteral("variant"), QStringLiteral("The product's N-th size and colour, from 1."), QStringLiteral("N"));
    const QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("Label size: 50x30, 40x25 or 58x40 mm."),
                                     QStringLiteral("WxH"), QStringLiteral("50x30"));
    const QCommandLineOption dpiOpt(QStringLiteral("dpi"), QStringLiteral("The label printer's dots per inch."),
                                    QStringLiteral("DPI"), QStringLiteral("203"));
    const QCommandLineOption currencyOpt = tool::currencyOption();
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                    QStringLiteral("FILE"));
    parser.addOptions({dbOpt, productOpt, variantOpt, sizeOpt, dpiOpt, currencyOpt, outOpt});
    parser.process(app);

    bool idOk = false;
    const qint64 productId = parser.value(productOpt).toLongLong(&idOk);
    bool dpiOk = false;
    const int dpi = parser.value(dpiOpt).toInt(&dpiOk);
    // --variant is optional: when it is absent, variantOk starts true and variant stays 0; when it
    // is given, it must parse as a number. The id, the DPI (203 unless given) and the size must
    // parse too, and --db and --out must both be given.
    bool variantOk = !parser.isSet(variantOpt);
    const int variant = parser.isSet(variantOpt) ? parser.value(variantOpt).toInt(&variantOk) : 0;
    const std::optional<LabelLayout> layout = presetNamed(parser.value(sizeOpt));
    if (!parser.isSet(dbOpt) || !idOk || !parser.isSet(outOpt) || !dpiOk || !variantOk || !layout) {
        fail(QStringLiteral("usage: --db PATH --product ID [--variant N] [--size 50x30|40x25|58x40] [--dpi DPI] "
                            "--out FILE; see --help"));
        return 2;
    }
    const QString dbPath = parser.value(dbOpt);
    // A missing database file ends the tool with 1 before anything is opened.
    if (!tool::databaseExists("label-png", dbPath))
        return 1;

    Product product;
    QList<ProductVariant> variants;
    try {
        // The read-only connection lives only inside this block, so it is closed before the label
        // is drawn. Any exception from opening or reading ends the tool with 1.
        SqliteConnection db(dbPath, SQLITE_OPEN_READONLY);
        const QList<Product> found = catalogue::productsByIds(db, {productId});
        if (found.isEmpty()) {
            fail(QStringLiteral("no product %1 in %2").arg(productId).arg(dbPath));
            return 1;
        }
        product = found.first();
        variants = catalogue::productVariants(db, productId);
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot read the product: ") + QString::fromUtf8(e.what()));
        return 1;
    }
    // With no --variant, chosen stays empty. Otherwise the 1-based number becomes a 0-based index,
    // so --variant 2 gives 1. On a product with 3 sizes, --variant 4 is refused with exit code 2.
    std::optional<qsizetype> chosen;
    if (parser.isSet(variantOpt)) {
        if (variant < 1 || variant > variants.size()) {
            fail(QStringLiteral("product %1 has %2 sizes, not a size %3")
                     .arg(productId)
                     .arg(variants.size())
                     .arg(variant));
            return 2;
        }
        chosen = variant - 1;
    }

    SettingsService settings;
    settings.load();
    // Preferences are loaded only for the currency, and --currency takes precedence over them.
    const QString currency = parser.isSet(currencyOpt) ? parser.value(currencyOpt) : settings.get(settings::kCurrency);
    const QString out = parser.value(outOpt);
    try {
        // One label is asked for and only the first item is drawn, at the chosen preset and DPI.
        const QList<LabelItem> items = labels::itemsFor(product, variants, chosen, 1, currency);
        const QImage label = labels::renderLabel(items.first(), *layout, dpi);
        if (!label.save(out, "PNG")) {
            fail(QStringLiteral("cannot write ") + out);
            return 1;
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot draw the label: ") + QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}
