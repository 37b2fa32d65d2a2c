// The sales history's pages (order, search, customer names, refunds and the
// returned-in-full badge) and the checked return that keeps a sale within its
// pieces and its total.
#include "core/db/areas/data_areas.h"
#include "core/db/data_errors.h"
#include "core/records/record_support.h"
#include "support/clock_changes.h"
#include "support/shop_builders.h"
#include "support/stored.h"

#include <gtest/gtest.h>

using namespace shop;

namespace
{

QList<SaleSummary> page(const QString& search, const std::optional<SalePageKey>& after, int limit)
{
    return awaitResult(DataAreas::shared().sales.getSalesPage(search, after, limit));
}

// Every page of a search, read `size` at a time, as sale ids in list order.
QList<qint64> allPages(const QString& search, int size)
{
    QList<qint64> ids;
    std::optional<SalePageKey> after;
    for (;;) {
        const QList<SaleSummary> rows = page(search, after, size);
        for (const SaleSummary& row : rows)
            ids.append(row.sale.id.value_or(0));
        if (rows.size() < size)
            return ids;
        after = SalePageKey::of(rows.last().sale);
    }
}

// Every page of one customer's invoices, read `size` at a time, as sale ids
// in list order.
QList<qint64> allCustomerPages(qint64 customer, int size)
{
    QList<qint64> ids;
    std::optional<SalePageKey> after;
    for (;;) {
        const QList<Sale> rows = awaitResult(DataAreas::shared().sales.getCustomerSalesPage(customer, after, size));
        for (const Sale& row : rows)
            ids.append(row.id.value_or(0));
        if (rows.size() < size)
            return ids;
        after = SalePageKey::of(rows.last());
    }
}

} // namespace

TEST(SalesHistory, PagesFollowTheStoredTimeThenTheIdWithoutGapsOrRepeats)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "sales written with only their wall-time text get their instant from a trigger of the file; "
                        "the program writes both on a server";
    TempDatabase db;
    // Stored out of time order by a writer that knows only created_at, with
    // five sales of one instant (two in an older shape, without
    // milliseconds): they follow their ids.
    const QStringList stamps = {
        "2025-03-07T10:00:00.000", "2025-03-07T09:00:00.000", "2025-03-07T10:00:00.000", "2025-03-07T10:00:00",
        "2025-03-07T11:00:00.000", "2025-03-07T10:00:00.000", "2025-03-07T10:00:00",     "2025-03-07T10:00:00.000123",
    };
    for (const QString& stamp : stamps)
        rows(QStringLiteral("INSERT INTO sales (total_amount, created_at) VALUES (10, ?)"), {stamp});
    const QList<qint64> expected = {5, 8, 7, 6, 4, 3, 1, 2};

    for (int size = 1; size <= 9; ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(allPages(QString(), size), expected);
        EXPECT_EQ(allPages(QStringLiteral("نقدي"), size), expected) << "a search pages the same way";
    }
    EXPECT_THROW(page(QString(), std::nullopt, 0), InvalidInputError);
    EXPECT_THROW(page(QString(201, QLatin1Char('a')), std::nullopt, 10), InvalidInputError);
}

// A history large enough that common texts are found by reading it in order
// and rare ones from the indexes: both must give what the rules say, page
// after page.
// A customer's invoices page in the history's order (the stored instant, then
// the id), without gaps or repeats whatever the page size, and hold neither
// another customer's sales nor those without a customer.
TEST(SalesHistory, ACustomersInvoicesPageNewestFirstAndHoldOnlyTheirs)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "sales written with only their wall-time text get their instant from a trigger of the file; "
                        "the program writes both on a server";
    TempDatabase db;
    const qint64 mona = addCustomer(QStringLiteral("Mona"));
    const qint64 sami = addCustomer(QStringLiteral("Sami"));
    const qint64 none = addCustomer(QStringLiteral("Nour"));
    // Stored out of time order, three of Mona's at one instant (one in the
    // older shape without milliseconds), Sami's and an anonymous sale
    // between them at the same instants.
    struct Stored
    {
        std::optional<qint64> customer;
        const char* stamp;
    };
    const Stored stored[] = {
        {mona, "2025-03-07T10:00:00.000"},         {sami, "2025-03-07T10:00:00.000"}, {mona, "2025-03-07T09:00:00.000"},
        {std::nullopt, "2025-03-07T10:00:00.000"}, {mona, "2025-03-07T10:00:00"},     {mona, "2025-03-07T11:00:00.000"},
        {sami, "2025-03-07T12:00:00.000"},         {mona, "2025-03-07T10:00:00.000"},
    };
    for (const Stored& sale : stored) {
        rows(QStringLiteral("INSERT INTO sales (customer_id, total_amount, created_at) VALUES (?, 10, ?)"),
             {sale.customer ? QVariant(*sale.customer) : QVariant(), QString::fromLatin1(sale.stamp)});
    }
    const struct
    {
        qint64 customer;
        QList<qint64> expected;
    } cases[] = {
        {mona, {6, 8, 5, 1, 3}},
        {sami, {7, 2}},
        {none, {}},
    };
    for (const auto& c : cases) {
        for (int size = 1; size <= 6; ++size) {
            SCOPED_TRACE(testing::Message() << "customer " << c.customer << ", pages of " << size);
            EXPECT_EQ(allCustomerPages(c.customer, size), c.expected);
        }
    }
    // A page after a sale removed meanwhile starts after that sale's time.
    const QList<Sale> first = awaitResult(DataAreas::shared().sales.getCustomerSalesPage(mona, std::nullopt, 2));
    ASSERT_EQ(first.size(), 2);
    rows(QStringLiteral("DELETE FROM sales WHERE id = 8"));
    QList<qint64> rest;
    for (const Sale& sale :
         awaitResult(DataAreas::shared().sales.getCustomerSalesPage(mona, SalePageKey::of(first.last()), 10)))
        rest.append(sale.id.value_or(0));
    EXPECT_EQ(rest, (QList<qint64>{5, 1, 3}));
    EXPECT_THROW(awaitResult(DataAreas::shared().sales.getCustomerSalesPage(mona, std::nullopt, 0)), InvalidInputError);
}

TEST(SalesHistory, SearchMatchesNameReceiptOrMethodAcrossPages)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "sales written with only their wall-time text get their instant from a trigger of the file; "
                        "the program writes both on a server";
    TempDatabase db;
    const qint64 ahmed = addCustomer(QStringLiteral("Ahmed Ali 5"));
    const qint64 client = addCustomer(QStringLiteral("Client 42"));
    const qint64 mona = addCustomer(QStringLiteral("Mona"));
    // 12,000 sales; every stamp is shared by three sales and the times do not
    // follow the ids. Even ids belong to Ahmed, every 1000th to Client 42,
    // sale 7 to Mona (deleted below); every third is paid by card, sale 30
    // and 31 on account. Odd ids are till A's receipts 1 … 6000, even ones
    // till B's: each number is on both tills.
    rows(QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
             "INSERT INTO sales (id, customer_id, total_amount, payment_method, till_code, receipt_no, created_at) "
             "SELECT i, CASE WHEN i = 7 THEN ?3 WHEN i % 1000 = 0 THEN ?2 WHEN i % 2 = 0 THEN ?1 END, 10, "
             "CASE WHEN i IN (30, 31) THEN 'آجل' WHEN i % 3 = 0 THEN 'بطاقة' ELSE 'نقدي' END, "
             "CASE WHEN i % 2 = 1 THEN 'A' ELSE 'B' END, (i + 1) / 2, "
             "strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || ((i * 37) % 4001) || ' minutes') FROM n"),
         {ahmed, client, mona});
    rows(QStringLiteral("DELETE FROM customers WHERE id = ?"), {mona});

    // The rules, applied to every sale in list order.
    struct Row
    {
        qint64 id;
        QString name, method;
        QStringList receiptForms; // the ways a cashier may type its number
    };
    QList<Row> history;
    for (const QVariantMap& row :
         rows(QStringLiteral("SELECT s.id, c.name, s.payment_method, s.till_code, s.receipt_no FROM sales s "
                             "LEFT JOIN customers c ON c.id = s.customer_id ORDER BY s.created_at DESC, s.id DESC"))) {
        const QString till = row.value("till_code").toString().toLower();
        const QString number = row.value("receipt_no").toString();
        const QString padded = number.rightJustified(6, QLatin1Char('0'));
        history.append({row.value("id").toLongLong(),
                        row.value("name").toString(),
                        row.value("payment_method").toString(),
                        {number, padded, till + QLatin1Char('-') + number, till + QLatin1Char('-') + padded}});
    }
    auto expected = [&history](const QString& search) {
        const QString text = search.trimmed().toLower();
        QList<qint64> ids;
        for (const Row& row : history) {
            if (row.name.toLower().contains(text) || row.receiptForms.contains(text) || row.method.contains(text))
                ids.append(row.id);
        }
        return ids;
    };

    struct Case
    {
        const char* search;
        qsizetype count; // a check of the rules above
    };
    const Case cases[] = {
        {"", 12000},    {"  AHMED ", 5988}, // many: read in order
        {"ali", 5988},  {"5", 5988 + 1}, // Ahmed's name, and A-000005 (B-000005 is his)
        {"a-5", 1},     {"B-000005", 1},    {"12", 2}, // both tills' 12, not 112, 120 or 1200
        {"42", 12 + 2}, // Client 42's sales and both tills' 42
        {"6000", 2},    {"6001", 0}, // past both tills' last number
        {"آجل", 2},     {"نقدي", -1}, // many: read in order
        {"mona", 0}, // the deleted customer's sales are not found by name
        {"zzz", 0},     {"#", 0},           {"#12", 0}, // ids are not searched
        {"c-1", 0},     {"0", 0},           {"a-", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const QList<qint64> want = expected(QString::fromUtf8(c.search));
        if (c.count >= 0) {
            EXPECT_EQ(want.size(), c.count);
        }
        for (int size : {60, 977}) {
            SCOPED_TRACE(size);
            EXPECT_EQ(allPages(QString::fromUtf8(c.search), size), want);
        }
    }

    // The names beside the sales: Ahmed's, and none for the deleted customer.
    QHash<qint64, QString> names;
    std::optional<SalePageKey> after;
    for (QList<SaleSummary> rows = page(QString(), after, 5000); !rows.isEmpty();
         rows = page(QString(), SalePageKey::of(rows.last().sale), 5000)) {
        for (const SaleSummary& row : rows)
            names.insert(row.sale.id.value_or(0), row.customerName);
    }
    EXPECT_EQ(names.size(), 12000);
    EXPECT_EQ(names.value(7, QStringLiteral("absent")), QString());
    EXPECT_EQ(names.value(8), QStringLiteral("Ahmed Ali 5"));
    EXPECT_EQ(names.value(9, QStringLiteral("absent")), QString());
    EXPECT_EQ(names.value(1000), QStringLiteral("Client 42"));
}

// A receipt number is found as the cashier reads it off the receipt: with or
// without the till, in any case, with or without the leading zeros, in Arabic
// digits; the whole number only, and with a till only that till's.
TEST(SalesHistory, SearchFindsAReceiptByItsNumberAsPrinted)
{
    TempDatabase db;
    const qint64 sara = addCustomer(QStringLiteral("Sara 7"));
    struct Stored
    {
        const char* till;
        qint64 number;
        std::optional<qint64> customer;
    };
    // Sale ids 1 … 6, each newer than the one before.
    const Stored stored[] = {
        {"A", 1, {}}, {"A", 123, {}}, {"A", 1234, {}}, {"B", 123, {}}, {"B", 23, sara}, {"AB1", 7, {}},
    };
    int minute = 0;
    for (const Stored& sale : stored) {
        rows(QStringLiteral("INSERT INTO sales (customer_id, total_amount, till_code, receipt_no, created_at) "
                            "VALUES (?, 10, ?, ?, ?)"),
             {sale.customer ? QVariant(*sale.customer) : QVariant(), QString::fromLatin1(sale.till), sale.number,
              QStringLiteral("2025-03-07T10:%1:00.000").arg(minute++, 2, 10, QLatin1Char('0'))});
    }

    const struct
    {
        QString search;
        QList<qint64> expected;
    } cases[] = {
        {QStringLiteral("A-000123"), {2}},    {QStringLiteral("a-123"), {2}},     {QStringLiteral("A-123"), {2}},
        {QStringLiteral(" a-0000123 "), {2}}, {QStringLiteral("000123"), {4, 2}}, // both tills' 123
        {QStringLiteral("123"), {4, 2}}, // not A-001234, which holds it
        {QStringLiteral("23"), {5}}, // not the two 123s
        {QStringLiteral("12"), {}},           {QStringLiteral("A-23"), {}}, // B's number, not A's
        {QStringLiteral("b-23"), {5}},        {QStringLiteral("C-123"), {}}, // no such till
        {QStringLiteral("999"), {}},          {QStringLiteral("000"), {}},        {QStringLiteral("A123"), {}},
        {QStringLiteral("ab1-7"), {6}}, // a till code with a digit
        {QStringLiteral("7"), {6, 5}}, // AB1-000007, and Sara 7 by name
        {QStringLiteral("sara 7"), {5}}, // her name, not receipt 7
        {QStringLiteral("١٢٣"), {4, 2}}, // Arabic-Indic digits
        {QStringLiteral("a-١٢٣"), {2}},       {QStringLiteral("#2"), {}}, // the id is not the number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        EXPECT_EQ(allPages(c.search, 10), c.expected);
        EXPECT_EQ(allPages(c.search, 1), c.expected) << "page by page";
    }
}

TEST(SalesHistory, RefundsAndTheFullBadgeGoByPieces)
{
    TempDatabase db;
    const qint64 shirt = addProduct(QStringLiteral("قميص"), 100, 40, 10);
    const qint64 sock = addProduct(QStringLiteral("جورب"), 10, 4, 10);
    // Subtotal 200, discount 100, total 100.
    Sale discounted = sale(100);
    discounted.discount = 100;
    const qint64 discountedId = sell(discounted, {line(shirt, 2, 100)});
    const qint64 twoLinesId = sell(sale(110), {line(shirt, 1, 100), line(sock, 1, 10)});
    const qint64 untouchedId = sell(sale(10), {line(sock, 1, 10)});
    const QList<SaleItem> discountedLines = awaitResult(DataAreas::shared().sales.getSaleItems(discountedId));
    const QList<SaleItem> twoLines = awaitResult(DataAreas::shared().sales.getSaleItems(twoLinesId));

    auto summaryOf = [](qint64 id) {
        for (const SaleSummary& row : page(QString(), std::nullopt, 10)) {
            if (row.sale.id == id)
                return row;
        }
        return SaleSummary{};
    };
    struct Step
    {
        const char* name;
        qint64 saleId;
        SaleItem soldLine;
        double refund;
        double returned; // on that sale afterwards
        bool full;
    };
    const Step steps[] = {
        // The first piece refunds the whole total, yet one piece is still there.
        {"discounted sale, first piece", discountedId, discountedLines[0], 100, 100, false},
        {"discounted sale, second piece for nothing", discountedId, discountedLines[0], 0, 100, true},
        {"one of two lines", twoLinesId, twoLines[1], 10, 10, false},
        {"the other line too", twoLinesId, twoLines[0], 100, 110, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        awaitResult(DataAreas::shared().sales.storeReturn(returnOf(s.saleId, s.refund), {returnLine(s.soldLine, 1)}));
        const SaleSummary summary = summaryOf(s.saleId);
        EXPECT_DOUBLE_EQ(summary.returnedAmount, s.returned);
        EXPECT_EQ(summary.fullyReturned, s.full);
    }
    const SaleSummary untouched = summaryOf(untouchedId);
    EXPECT_DOUBLE_EQ(untouched.returnedAmount, 0);
    EXPECT_FALSE(untouched.fullyReturned);
}

// What the customer handed over comes back with the sale wherever it is read
// again (the history, the customer's sales, the recent sales), rounded to the
// cent, and stays empty where nothing was typed.
TEST(SalesHistory, TheAmountPaidIsReadBackAsStored)
{
    TempDatabase db;
    const qint64 customer = addCustomer(QStringLiteral("نور"));
    const qint64 sock = addProduct(QStringLiteral("جورب"), 10, 4, 10);
    Sale typed = sale(10, customer);
    typed.amountPaid = 49.99 + 0.01; // a sum of doubles, stored as the cents it means
    const qint64 typedId = sell(typed, {line(sock, 1, 10)});
    sell(sale(10, customer), {line(sock, 1, 10)});

    const std::optional<double> expected[] = {std::nullopt, 50.0};
    for (const SaleSummary& row : page(QString(), std::nullopt, 10))
        EXPECT_EQ(row.sale.amountPaid, expected[row.sale.id == typedId]) << *row.sale.id;
    for (const Sale& stored : awaitResult(DataAreas::shared().sales.getCustomerSalesPage(customer, std::nullopt, 10)))
        EXPECT_EQ(stored.amountPaid, expected[stored.id == typedId]) << *stored.id;
    for (const Sale& stored : awaitResult(stored::recentSales(5)))
        EXPECT_EQ(stored.amountPaid, expected[stored.id == typedId]) << *stored.id;
}

// Where the clocks go back an hour is lived twice: a sale of the second pass
// is newer than one of the first whatever their wall times say, in every list
// of sales. Where they jump forward the order runs on across the gap.
TEST(SalesHistory, SalesKeepTheirOrderAcrossClockChangesInEveryZone)
{
    if (testsRunOnServer())
        GTEST_SKIP() << "sales written with only their wall-time text get their instant from a trigger of the file; "
                        "the program writes both on a server";
    for (const char* zone : testedZones()) {
        ZoneScope scope(zone);
        TempDatabase db;
        const qint64 mona = addCustomer(QStringLiteral("Mona"));
        const qint64 sock = addProduct(QStringLiteral("جورب"), 10, 4, 1000);
        for (const ClockChange& change : clockChanges2026(zone)) {
            SCOPED_TRACE(std::string(zone) + ", " + change.name);
            // Minutes from the change, stored out of time order: in a fall-back
            // zone the first and the last two share their wall times.
            const int minutes[] = {10, -50, 50, -10};
            QHash<int, qint64> idAt;
            for (int m : minutes) {
                const QDateTime when = change.at.addSecs(m * 60).toLocalTime();
                idAt.insert(m, sell(sale(10, mona, when), {line(sock, 1, 10)}));
            }
            const QList<qint64> expected = {idAt[50], idAt[10], idAt[-10], idAt[-50]};

            const QDateTime from = change.at.addSecs(-2 * 3600).toLocalTime();
            const QDateTime to = change.at.addSecs(2 * 3600).toLocalTime();
            QList<qint64> inPeriod;
            for (const Sale& stored : awaitResult(DataAreas::shared().reports.getSalesByDateRange(from, to)))
                inPeriod.append(stored.id.value_or(0));
            EXPECT_EQ(inPeriod, expected);

            // Newest first everywhere: this change's sales come before those
            // of an earlier change.
            for (int size : {1, 3, 10}) {
                EXPECT_EQ(allPages(QString(), size).mid(0, 4), expected) << size;
                EXPECT_EQ(allPages(QStringLiteral("mona"), size).mid(0, 4), expected) << size;
            }
            QList<qint64> recent;
            for (const Sale& stored : awaitResult(stored::recentSales(4)))
                recent.append(stored.id.value_or(0));
            for (int size : {1, 3})
                EXPECT_EQ(allCustomerPages(mona, size).mid(0, 4), expected) << size;
            EXPECT_EQ(recent, expected);

            // A writer that knows only the wall-time text (a shop's script, an
            // older file brought up to date) gets the instant the text means
            // wherever the text means one instant.
            for (int m : {-90, 90}) {
                const QDateTime when = change.at.addSecs(m * 60).toLocalTime();
                const QVariant id = scalar(QStringLiteral("INSERT INTO sales (total_amount, created_at) "
                                                          "VALUES (1, ?) RETURNING id"),
                                           {records::isoTimestamp(when, 7)});
                EXPECT_EQ(scalar(QStringLiteral("SELECT created_utc_us FROM sales WHERE id = ?"), {id}).toLongLong(),
                          records::instantMicros(when, 7))
                    << m;
                const QDateTime later = when.addSecs(3 * 3600);
                rows(QStringLiteral("UPDATE sales SET created_at = ? WHERE id = ?"),
                     {records::isoTimestamp(later), id});
                EXPECT_EQ(scalar(QStringLiteral("SELECT created_utc_us FROM sales WHERE id = ?"), {id}).toLongLong(),
                          records::instantMicros(later))
                    << m << " re-dated";
                rows(QStringLiteral("DELETE FROM sales WHERE id = ?"), {id});
            }
        }
    }
}

TEST(StoreReturn, RefusesWhatWouldPassThePiecesSoldOrTheTotal)
{
    TempDatabase db;
    const qint64 shirt = addProduct(QStringLiteral("قميص"), 50, 30, 0, {{"M", 5}});
    const qint64 m = variantId(shirt, "M");
    const qint64 saleId = sell(sale(100), {line(shirt, 2, 50, m, "M")});
    const qint64 otherId = sell(sale(50), {line(shirt, 1, 50, m, "M")});
    const SaleItem sold = awaitResult(DataAreas::shared().sales.getSaleItems(saleId)).first();
    const SaleItem otherLine = awaitResult(DataAreas::shared().sales.getSaleItems(otherId)).first();
    // A piece of 50 sold for 40: its value passes the sale's total.
    const qint64 sock = addProduct(QStringLiteral("جورب"), 50, 20, 5);
    const qint64 discountedId = sell(sale(40), {line(sock, 1, 50)});
    const SaleItem discountedLine = awaitResult(DataAreas::shared().sales.getSaleItems(discountedId)).first();

    // Two return pages opened on the same sale both offer its 2 pieces.
    const StoredReturn first =
        awaitResult(DataAreas::shared().sales.storeReturn(returnOf(saleId, 100), {returnLine(sold, 2)}));
    EXPECT_GT(first.returnId, 0);
    EXPECT_DOUBLE_EQ(first.refund, 100);
    EXPECT_EQ(productQty(shirt), 2 + 2);
    EXPECT_EQ(variantQty(shirt, "M"), 2 + 2);

    struct Case
    {
        const char* name;
        qint64 saleId;
        double refund;
        QList<ReturnItem> items;
    };
    const Case refused[] = {
        {"the second page's pieces", saleId, 100, {returnLine(sold, 2)}},
        {"one piece more, even for nothing", saleId, 0, {returnLine(sold, 1)}},
        {"one line twice past what was sold", otherId, 50, {returnLine(otherLine, 1), returnLine(otherLine, 1)}},
        {"more than the sale's total", discountedId, 40.01, {returnLine(discountedLine, 1)}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(awaitResult(DataAreas::shared().sales.storeReturn(returnOf(c.saleId, c.refund), c.items)),
                     ReturnLimitError);
        EXPECT_EQ(count("returns"), 1);
        EXPECT_EQ(count("return_items"), 1);
        EXPECT_EQ(productQty(shirt), 4) << "the stock was raised once";
        EXPECT_EQ(variantQty(shirt, "M"), 4);
    }
    EXPECT_THROW(awaitResult(DataAreas::shared().sales.storeReturn(returnOf(999, 0), {returnLine(sold, 1)})),
                 InvalidInputError);
    EXPECT_THROW(awaitResult(DataAreas::shared().sales.storeReturn(returnOf(saleId, 0), {returnLine(otherLine, 1)})),
                 InvalidInputError); // a line of another sale

    // Exactly the rest of the total is allowed.
    EXPECT_NO_THROW(
        awaitResult(DataAreas::shared().sales.storeReturn(returnOf(otherId, 50), {returnLine(otherLine, 1)})));
    EXPECT_EQ(productQty(shirt), 5);
}

TEST(StoreReturn, LowersTheSaleDebtNeverBelowZeroAndSaysByHowMuch)
{
    struct Case
    {
        const char* name;
        bool customer;
        double unpaid; // the debt opened with the sale
        int pieces;
        double debtLowered, debtLeft;
    };
    const Case cases[] = {
        {"debt 80, refund 100", true, 80, 2, 80, 0},
        {"debt 150, refund 50", true, 150, 1, 50, 100},
        {"paid sale of a customer", true, 0, 2, 0, 0},
        {"sale without customer", false, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase db;
        const qint64 plain = addProduct(QStringLiteral("جورب"), 50, 20, 10);
        const std::optional<qint64> customer =
            c.customer ? std::optional<qint64>(addCustomer(QStringLiteral("Ahmed"))) : std::nullopt;
        const qint64 saleId = awaitResult(
            DataAreas::shared().sales.insertSale(sale(200, customer), {line(plain, 4, 50)}, customer, c.unpaid));
        const SaleItem sold = awaitResult(DataAreas::shared().sales.getSaleItems(saleId)).first();

        const StoredReturn stored = awaitResult(DataAreas::shared().sales.storeReturn(
            returnOf(saleId, 50.0 * c.pieces, customer), {returnLine(sold, c.pieces)}));
        EXPECT_DOUBLE_EQ(stored.refund, 50.0 * c.pieces);
        EXPECT_DOUBLE_EQ(stored.debtLowered, c.debtLowered);
        EXPECT_EQ(productQty(plain), 6 + c.pieces);
        const QList<QVariantMap> debts = rows(QStringLiteral("SELECT amount, remaining FROM debts"));
        ASSERT_EQ(debts.size(), c.unpaid > 0 ? 1 : 0);
        if (!debts.isEmpty()) {
            EXPECT_DOUBLE_EQ(debts[0].value("remaining").toDouble(), c.debtLeft);
            EXPECT_DOUBLE_EQ(debts[0].value("amount").toDouble(), c.unpaid) << "a return is not a payment";
        }
    }
}

TEST(StoreReturn, AFreeLineIsReturnedForNothing)
{
    TempDatabase db;
    const qint64 gift = addProduct(QStringLiteral("هدية"), 0, 0, 3);
    const qint64 saleId = sell(sale(0), {line(gift, 1, 0)});
    const SaleItem sold = awaitResult(DataAreas::shared().sales.getSaleItems(saleId)).first();
    const StoredReturn stored =
        awaitResult(DataAreas::shared().sales.storeReturn(returnOf(saleId, 0), {returnLine(sold, 1)}));
    EXPECT_GT(stored.returnId, 0);
    EXPECT_DOUBLE_EQ(stored.refund, 0);
    EXPECT_EQ(productQty(gift), 3);
    const QList<SaleSummary> rows = page(QString(), std::nullopt, 1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].fullyReturned);
}
