// Renders the shell, or any screen or page the registry names, offscreen to a
// PNG, with a chosen look, database and preferences. Preferences and the
// documents folder live in a private temporary home, never the user's.
//
//   render-screen --screen shell|splash|<name> --theme light|dark [--collapsed]
//                 [--section N] [--db PATH] [--settings INI] [--size 1400x900]
//                 [--wait MS] --out FILE.png
#include "core/db/areas/catalogue.h"
#include "core/db/areas/catalogue_service.h"
#include "core/db/areas/purchases_service.h"
#include "core/db/areas/sales.h"
#include "core/db/areas/sales_service.h"
#include "core/db/database_service.h"
#include "core/db/database_worker.h"
#include "core/settings/settings_service.h"
#include "ui/app/app_entry.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/scrim.h"
#include "ui/kit/text_field.h"
#include "ui/screens/buying/purchase_screen.h"
#include "ui/screens/buying/supplier_form_screen.h"
#include "ui/screens/buying/supplier_purchases_screen.h"
#include "ui/screens/customers/customer_history_screen.h"
#include "ui/screens/customers/debt_payment_dialog.h"
#include "ui/screens/sales/return_screen.h"
#include "ui/screens/screen_registry.h"
#include "ui/screens/selling/checkout_screen.h"
#include "ui/screens/selling/product_picker_dialog.h"
#include "ui/screens/selling/receipt_screen.h"
#include "ui/screens/selling/variant_picker_dialog.h"
#include "ui/screens/stock/inventory_screen.h"
#include "ui/screens/stock/label_dialog.h"
#include "ui/screens/stock/product_form_screen.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/splash_screen.h"

#include "tool_support.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <QPointer>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace
{

// Reports a problem under the tool's name. Preview builders call it and go on with whatever they
// have read, so a failed read still yields a screen.
void fail(const QString& message)
{
    tool::fail("render-screen", message);
}

// Gives the preview page the stored customer's name once it has been read.
QCoro::Task<void> titleFromStore(AppContext context, QPointer<CustomerHistoryScreen> page, qint64 customerId)
{
    // Reads every customer on the database worker and titles the page with the one whose id
    // matches; with no match, the title stays as the screen set it. The context is taken by value
    // and the page through a QPointer because the task runs on after its caller returns. The check
    // after co_await skips the title if the page was deleted meanwhile. Errors are reported, not
    // thrown.
    try {
        auto reading = context.db.run([](DbConnection& db) { return catalogue::allCustomers(db); });
        const QList<Customer> customers = co_await reading;
        if (!page)
            co_return;
        for (const Customer& customer : customers) {
            if (customer.id == customerId)
                page->setTitle(QStringLiteral("سجل العميل: ") + customer.name);
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot read the customer for the history preview: ") + QString::fromUtf8(e.what()));
    }
}

// The history of the first stored customer, titled once the customer has been read.
QWidget* customerHistoryPreview(const AppContext& context, QWidget* parent)
{
    // The screen is made from a customer with only the id set. The name arrives later through
    // titleFromStore, which is started here without being awaited.
    constexpr qint64 kCustomerId = 1;
    Customer customer;
    customer.id = kCustomerId;
    auto* page = new CustomerHistoryScreen(context, customer, parent);
    titleFromStore(context, page, kCustomerId);
    return page;
}

// The history of the first stored customer with the payment dialog open over
// it, offering the customer's balance once it has been read.
QWidget* debtPaymentPreview(const AppContext& context, QWidget* parent)
{
    auto* page = static_cast<CustomerHistoryScreen*>(customerHistoryPreview(context, parent));
    // The timer is a child of the page, so it is deleted with it. Every 20 ms it checks whether
    // the page has finished loading and is on show, and only then opens the payment dialog with
    // the loaded balance. Stopping the timer first makes the dialog open only once.
    auto* poll = new QTimer(page);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, page, [page, poll] {
        if (page->isLoading() || !page->isVisible())
            return;
        poll->stop();
        auto* dialog = new DebtPaymentDialog(QStringLiteral("سداد الدين"), page->debtBalance(), page);
        Scrim::present(dialog);
    });
    poll->start();
    return page;
}

// The newest stored sale with its lines; none in an empty database.
std::optional<std::pair<Sale, QList<SaleItem>>> newestSale(const AppContext& context)
{
    try {
        // Both reads block through QCoro::waitFor, which runs the event loop until the task ends.
        // Only one recent sale is asked for. A sale without an id counts as none, and a failed
        // read is reported and also gives none.
        auto readingSales = context.db.run([](DbConnection& db) { return sales::getRecentSales(db, 1); });
        const QList<Sale> sales = QCoro::waitFor(readingSales);
        if (sales.isEmpty() || !sales.first().id)
            return std::nullopt;
        auto readingItems = context.sales.getSaleItems(*sales.first().id);
        const QList<SaleItem> items = QCoro::waitFor(readingItems);
        return std::make_pair(sales.first(), items);
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot read the newest sale: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// Checkout over the lines of the newest sale, as if they were in the cart.
QWidget* checkoutPreview(const AppContext& context, QWidget* parent)
{
    // Each line is a copy with its id cleared, so checkout gets new lines rather than the stored
    // sale's items. With no sale, the cart is empty.
    QList<SaleItem> lines;
    if (const auto newest = newestSale(context)) {
        for (SaleItem line : newest->second) {
            line.id.reset();
            lines.append(line);
        }
    }
    return new CheckoutScreen(context, lines, parent);
}

// The receipt of the newest sale.
QWidget* receiptPreview(const AppContext& context, QWidget* parent)
{
    // With no sale, the screen gets a blank sale and no lines.
    const auto newest = newestSale(context);
    if (!newest)
        return new ReceiptScreen(context, Sale{}, {}, parent);
    return new ReceiptScreen(context, newest->first, newest->second, parent);
}

// A return of a recent sale that nothing was returned of, preferring one of
// several lines.
QWidget* returnPreview(const AppContext& context, QWidget* parent)
{
    std::optional<std::pair<Sale, QList<SaleItem>>> chosen;
    try {
        // Looks through a page of up to 30 sales, with no search text and no starting point. Sales
        // with any amount returned, or without an id, are skipped.
        auto readingPage = context.sales.getSalesPage(QString(), std::nullopt, 30);
        const QList<SaleSummary> page = QCoro::waitFor(readingPage);
        for (const SaleSummary& row : page) {
            if (row.returnedAmount > 0 || !row.sale.id)
                continue;
            auto readingItems = context.sales.getSaleItems(*row.sale.id);
            const QList<SaleItem> items = QCoro::waitFor(readingItems);
            // The first fitting sale is kept. It is replaced only while the kept one has fewer
            // than 2 lines and the new one has more, and the search stops at the first sale with 2
            // or more lines. Sales with 1, 1 and 3 lines give the 3-line sale; three 1-line sales
            // give the first.
            if (!chosen || (chosen->second.size() < 2 && items.size() > chosen->second.size()))
                chosen = std::make_pair(row.sale, items);
            if (items.size() >= 2)
                break;
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot read a sale for the return preview: ") + QString::fromUtf8(e.what()));
    }
    if (!chosen)
        return new ReturnScreen(context, Sale{}, {}, parent);
    return new ReturnScreen(context, chosen->first, chosen->second, parent);
}

// A new product.
QWidget* productFormPreview(const AppContext& context, QWidget* parent)
{
    return new ProductFormScreen(context, std::nullopt, parent);
}

// The product with the most variants (the first such by name), being changed.
QWidget* productFormVariantsPreview(const AppContext& context, QWidget* parent)
{
    std::optional<Product> chosen;
    try {
        // most starts at 0, so a product with no variants is never chosen. The strict > keeps the
        // earliest of equal counts, in the order allProducts returns them. A product without an id
        // counts as 0. With no product chosen, or after a failed read, the form opens for a new
        // product.
        auto readingCounts = context.db.run([](DbConnection& db) { return catalogue::variantCounts(db); });
        const QHash<qint64, qint64> counts = QCoro::waitFor(readingCounts);
        auto readingProducts = context.db.run([](DbConnection& db) { return catalogue::allProducts(db); });
        const QList<Product> products = QCoro::waitFor(readingProducts);
        qint64 most = 0;
        for (const Product& product : products) {
            const qint64 count = product.id ? counts.value(*product.id) : 0;
            if (count > most) {
                most = count;
                chosen = product;
            }
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot read a product for the form preview: ") + QString::fromUtf8(e.what()));
    }
    return new ProductFormScreen(context, chosen, parent);
}

// A product of the store with variants, and its variants; none when no
// product among the first ones has any.
std::optional<std::pair<Product, QList<ProductVariant>>> productWithVariants(const AppContext& context,
                                                                             const QList<Product>& products)
{
    // Products are read one by one in the order given, each with a blocking variant read, and the
    // first with at least 2 variants wins. Exceptions are not caught here but in each caller.
    for (const Product& product : products) {
        if (!product.id)
            continue;
        auto reading = context.catalogue.getProductVariants(*product.id);
        const QList<ProductVariant> variants = QCoro::waitFor(reading);
        if (variants.size() >= 2)
            return std::make_pair(product, variants);
    }
    return std::nullopt;
}

// A delivery being booked from the first stored supplier: a few products of
// the store, one of them in a size, with pieces typed.
QWidget* purchasePreview(const AppContext& context, QWidget* parent)
{
    std::optional<Supplier> supplier;
    QList<Product> products;
    try {
        auto readingSuppliers = context.catalogue.getAllSuppliers();
        const QList<Supplier> suppliers = QCoro::waitFor(readingSuppliers);
        if (!suppliers.isEmpty())
            supplier = suppliers.first();
        // Reads up to 12 products from the first unfiltered page. A failed read leaves the
        // supplier unset and the list empty, and the delivery page is still built.
        auto readingProducts = context.catalogue.getProductPage(ProductFilter{}, std::nullopt, 12);
        products = QCoro::waitFor(readingProducts);
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot read the store for the delivery preview: ") + QString::fromUtf8(e.what()));
    }
    auto* page = new PurchaseScreen(context, supplier, parent);
    try {
        // The product with variants is added first, in its second variant. value(1) stays in range
        // because productWithVariants only returns products with at least 2 variants.
        if (const auto sized = productWithVariants(context, products))
            page->addLine(sized->first, sized->second.value(1));
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot read the variants for the delivery preview: ") + QString::fromUtf8(e.what()));
    }
    int added = 0;
    // Then the first two products are added without a size; one of them may be the same product as
    // the sized line.
    for (const Product& product : std::as_const(products)) {
        if (added == 2)
            break;
        page->addLine(product, std::nullopt);
        ++added;
    }
    const QStringList pieces = {QStringLiteral("12"), QStringLiteral("6"), QStringLiteral("24")};
    // The quantity fields found by object name get 12, 6 and 24, in the order findChildren returns
    // them. Any extra fields stay empty, and with fewer fields the remaining values go unused.
    const QList<TextField*> fields = page->findChildren<TextField*>(QStringLiteral("quantityField"));
    for (int i = 0; i < fields.size() && i < pieces.size(); ++i)
        fields.at(i)->setText(pieces.at(i));
    return page;
}

// The delivery page with the product picker open over it.
QWidget* purchasePickerPreview(const AppContext& context, QWidget* parent)
{
    auto* page = new PurchaseScreen(context, std::nullopt, parent);
    // The picker opens 300 ms after the page, so the page is up beneath it. The page is the
    // timer's context, so nothing opens if the page has been deleted.
    QTimer::singleShot(300, page, [page, context] { Scrim::present(new ProductPickerDialog(context, page)); });
    return page;
}

// The delivery page with the size picker of a product with variants open.
QWidget* purchaseVariantsPreview(const AppContext& context, QWidget* parent)
{
    auto* page = new PurchaseScreen(context, std::nullopt, parent);
    std::optional<std::pair<Product, QList<ProductVariant>>> sized;
    try {
        auto readingProducts = context.catalogue.getProductPage(ProductFilter{}, std::nullopt, 30);
        // Searches the first 30 products. When none has 2 or more variants, or the read fails, the
        // page is shown without a picker.
        sized = productWithVariants(context, QCoro::waitFor(readingProducts));
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot read a product for the size picker preview: ") + QString::fromUtf8(e.what()));
    }
    if (sized) {
        QTimer::singleShot(300, page, [page, sized] {
            Scrim::present(
                new VariantPickerDialog(sized->first, sized->second, page, VariantPickerDialog::Mode::Delivery));
        });
    }
    return page;
}

// The stored supplier with the most deliveries (the first by name when
// none has any); a blank one when there is no supplier.
Supplier busiestSupplier(const AppContext& context)
{
    Supplier chosen;
    try {
        auto reading = context.catalogue.getAllSuppliers();
        const QList<Supplier> suppliers = QCoro::waitFor(reading);
        // most starts at -1, so the first supplier is chosen even with no deliveries, and later
        // ones replace it only with strictly more. A supplier without an id is counted under id 0.
        // No suppliers gives a default Supplier. Each supplier costs one blocking totals read.
        qint64 most = -1;
        for (const Supplier& supplier : suppliers) {
            auto counting = context.purchases.getSupplierPurchaseTotals(supplier.id.value_or(0));
            const qint64 count = QCoro::waitFor(counting).count;
            if (count > most) {
                most = count;
                chosen = supplier;
            }
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot read a supplier for the preview: ") + QString::fromUtf8(e.what()));
    }
    return chosen;
}

// That supplier being changed in its form.
QWidget* supplierFormPreview(const AppContext& context, QWidget* parent)
{
    return new SupplierFormScreen(context, busiestSupplier(context), parent);
}

// That supplier's deliveries.
QWidget* supplierPurchasesPreview(const AppContext& context, QWidget* parent)
{
    return new SupplierPurchasesScreen(context, busiestSupplier(context), parent);
}

// The stock list with the label dialog open over it for three products of
// the store, the first of them in sizes.
QWidget* labelsPreview(const AppContext& context, QWidget* parent)
{
    QList<Product> chosen;
    try {
        auto readingProducts = context.catalogue.getProductPage(ProductFilter{}, std::nullopt, 30);
        const QList<Product> products = QCoro::waitFor(readingProducts);
        // The product with variants comes first; then the page is walked to fill up to 3, skipping
        // that product by id. If it is the fifth product, the dialog gets the fifth, first and
        // second. Without one, the first three are taken.
        if (const auto sized = productWithVariants(context, products))
            chosen.append(sized->first);
        for (const Product& product : products) {
            if (chosen.size() == 3)
                break;
            if (chosen.isEmpty() || product.id != chosen.first().id)
                chosen.append(product);
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot read products for the label preview: ") + QString::fromUtf8(e.what()));
    }
    auto* page = new InventoryScreen(context, parent);
    // chosen is captured by value, because the dialog opens 300 ms later, after this function has
    // returned.
    QTimer::singleShot(300, page, [page, context, chosen] { Scrim::present(new LabelDialog(context, chosen, page)); });
    return page;
}

// One named screen the tool can build. name is what --screen accepts, and create makes the widget
// from the context and a parent, which createScreen passes as null.
struct Preview
{
    QString name;
    std::function<QWidget*(const AppContext&, QWidget*)> create;
};

// Screens the tool shows beyond those of the registry.
const std::vector<Preview>& previews()
{
    // Built once, on the first call, as a function-local static. A name that also appears in the
    // registry is never reached, because createScreen looks in the registry first.
    static const std::vector<Preview> list = {
        {QStringLiteral("customer_history"), customerHistoryPreview},
        {QStringLiteral("debt_payment"), debtPaymentPreview},
        {QStringLiteral("checkout"), checkoutPreview},
        {QStringLiteral("receipt"), receiptPreview},
        {QStringLiteral("return"), returnPreview},
        {QStringLiteral("purchase"), purchasePreview},
        {QStringLiteral("purchase_picker"), purchasePickerPreview},
        {QStringLiteral("purchase_variants"), purchaseVariantsPreview},
        {QStringLiteral("product_form"), productFormPreview},
        {QStringLiteral("product_form_variants"), productFormVariantsPreview},
        {QStringLiteral("supplier_form"), supplierFormPreview},
        {QStringLiteral("supplier_purchases"), supplierPurchasesPreview},
        {QStringLiteral("labels"), labelsPreview},
    };
    return list;
}

QStringList allScreenNames()
{
    // Registry names come first, then preview names. shell and splash are not included; main
    // checks them separately. The list feeds both the --help text and the check of --screen.
    QStringList names = ScreenRegistry::screenNames();
    for (const Preview& preview : previews())
        names << preview.name;
    return names;
}

QWidget* createScreen(const QString& name, const AppContext& context)
{
    // A name found in neither the registry nor the previews gives null. The widget is made without
    // a parent, and main gives it one.
    if (const ScreenRegistry::Entry* entry = ScreenRegistry::find(name))
        return entry->create(context, nullptr);
    for (const Preview& preview : previews()) {
        if (preview.name == name)
            return preview.create(context, nullptr);
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // A private home: preferences, documents folder and caches all go there.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/render-screen-XXXXXX"));
    // home is declared before everything else in main, so the temporary folder outlives it all and
    // is removed when main returns. Failing to set it up ends with 1.
    if (!tool::usePrivateHome(home)) {
        fail(QStringLiteral("cannot create a temporary folder"));
        return 1;
    }
    tool::drawOffscreen();

    QApplication app(argc, argv);
    tool::nameAsTheProgram();

    QCommandLineParser parser;
    tool::describe(parser, QStringLiteral("Renders a Sorvan screen to a PNG file."));
    // The help text lists every screen name, so the registry and previews are consulted before
    // parsing.
    const QCommandLineOption screenOpt(QStringLiteral("screen"),
                                       QStringLiteral("shell, splash or one of: ")
                                           + allScreenNames().join(QStringLiteral(", ")),
                                       QStringLiteral("name"), QStringLiteral("shell"));
    const QCommandLineOption themeOpt(QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("look"));
    const QCommandLineOption collapsedOpt(QStringLiteral("collapsed"), QStringLiteral("Collapse the sidebar."));
    const QCommandLineOption sectionOpt(QStringLiteral("section"), QStringLiteral("Section on show (0 to 6)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Database file to read."),
                                   QStringLiteral("path"));
    const QCommandLineOption settingsOpt(
        QStringLiteral("settings"), QStringLiteral("Preferences file (INI) to start from."), QStringLiteral("ini"));
    const QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("Window size, e.g. 1400x900."),
                                     QStringLiteral("WxH"), QStringLiteral("1400x900"));
    const QCommandLineOption waitOpt(QStringLiteral("wait"), QStringLiteral("Milliseconds to let loads settle."),
                                     QStringLiteral("ms"), QStringLiteral("1200"));
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                    QStringLiteral("file"));
    parser.addOptions({screenOpt, themeOpt, collapsedOpt, sectionOpt, dbOpt, settingsOpt, sizeOpt, waitOpt, outOpt});
    parser.process(app);

    const QString screen = parser.value(screenOpt);
    const QString out = parser.value(outOpt);
    const auto size = tool::parseSize(parser.value(sizeOpt));
    bool sectionOk = false;
    const int section = parser.value(sectionOpt).toInt(&sectionOk);
    const AppContext context = sharedAppContext();
    // The section bound comes from the shell's own sections: with 7 sections, 0 to 6 are valid. It
    // is checked even when another screen is asked for.
    const int sectionCount = int(ScreenRegistry::shellSections(context).sections.size());
    // A missing --out, a size that does not parse, a bad section or an unknown screen ends with 2
    // before anything is started.
    if (out.isEmpty() || !size || !sectionOk || section < 0 || section >= sectionCount
        || (screen != QStringLiteral("shell") && screen != QStringLiteral("splash")
            && !allScreenNames().contains(screen))) {
        fail(QStringLiteral("bad arguments; see --help"));
        return 2;
    }

    if (parser.isSet(settingsOpt)) {
        // The INI is copied to where a default QSettings keeps its file, inside the private home,
        // before the app starts, so the app reads it. QFile::copy does not overwrite, and the
        // fresh home has no file there yet.
        const QString target = QSettings().fileName();
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(parser.value(settingsOpt), target)) {
            fail(QStringLiteral("cannot read the preferences file ") + parser.value(settingsOpt));
            return 1;
        }
    }
    if (parser.isSet(dbOpt)) {
        // The path is made absolute and must exist. It is handed to the context's database before
        // the app starts.
        const QString db = QFileInfo(parser.value(dbOpt)).absoluteFilePath();
        if (!QFileInfo::exists(db)) {
            fail(QStringLiteral("no database at ") + db);
            return 1;
        }
        context.db.setDatabasePath(db);
    }

    QWidget window;
    window.resize(*size);
    // The app is started with window as its window; a false return ends with 1.
    if (!sorvanMain(&window, {}, SorvanApp::Start::Shop))
        return 1;
    // The look is written to the preferences after the start; without --theme, the preferences
    // decide it.
    if (parser.isSet(themeOpt))
        context.settings.set(settings::kThemeMode, parser.value(themeOpt));

    // Returns null when the shell did not come up, which ends with 1.
    AppShell* shell = tool::showShell(window, 10000);
    if (!shell) {
        fail(QStringLiteral("the shell did not start"));
        return 1;
    }

    std::optional<QCoro::Task<std::optional<bool>>> pageTask;
    QWidget* standalone = nullptr;
    if (screen == QStringLiteral("shell")) {
        shell->setCurrentIndex(section);
        shell->setCollapsed(parser.isSet(collapsedOpt));
    } else {
        QWidget* widget = screen == QStringLiteral("splash") ? new SplashScreen : createScreen(screen, context);
        if (auto* page = qobject_cast<Page*>(widget)) {
            // Page widgets are pushed onto the shell's page stack. The returned task is kept in
            // pageTask until main returns, rather than being dropped at once.
            pageTask.emplace(PageStack::push(shell, page));
        } else {
            // A screen on its own fills the window in place of the shell.
            standalone = widget;
            standalone->setParent(&window);
            standalone->setGeometry(window.rect());
            // raise() puts the screen above the shell, which stays underneath in the same window.
            standalone->show();
            standalone->raise();
        }
    }

    // Gives loads --wait ms to settle, 1200 by default; a value that does not parse becomes 0.
    tool::settle(parser.value(waitOpt).toInt());
    QPixmap shot = window.grab();
    // Dialogs that are windows of their own are drawn over the picture where
    // they would stand: centred on the window.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (!dialog || !dialog->isVisible())
            continue;
        const QPixmap face = dialog->grab();
        QPainter painter(&shot);
        // Each dialog dims the whole picture with black at alpha 90 before being drawn, so two
        // open dialogs dim it twice.
        painter.fillRect(shot.rect(), QColor(0, 0, 0, 90));
        // The grab is in device pixels, and dividing by its ratio gives the logical size to
        // centre. An 800 by 600 grab at ratio 2 is drawn 400 by 300, at (500, 300) in a 1400 by
        // 900 window.
        const QSize faceSize = face.size() / face.devicePixelRatio();
        painter.drawPixmap(
            QRect(QPoint((window.width() - faceSize.width()) / 2, (window.height() - faceSize.height()) / 2), faceSize),
            face);
    }
    if (!shot.save(out, "PNG")) {
        fail(QStringLiteral("cannot write ") + out);
        return 1;
    }
    // Only on success is the written path printed on standard output.
    std::printf("%s\n", qPrintable(out));
    delete standalone;
    return 0;
}
