/*
 * Fills a new SQLite file with a made-up shop history for demos and load tests: products with
 * size/colour variants, customers, suppliers, sales with their lines, returns, on-account debts
 * with payments, and supplier deliveries. write() clears the file, creates the tables, lets a
 * Generator insert every row inside one exclusive transaction, then builds the indexes and sets
 * the schema version. The Generator works in a fixed order, and each step reads the in-memory
 * lists that earlier steps built. All draws come from one engine seeded by the caller, while dates
 * hang on the current clock, so the history always ends at the present moment.
 */
#include "core/db/demo_shop.h"

#include "core/db/database_lock.h"
#include "core/db/database_schema.h"
#include "core/db/engine/db_transaction.h"
#include "core/db/sqlite/sqlite_connection.h"
#include "core/records/record_support.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace demoShop
{

namespace
{

// Stamps, offsets and spans below all count in milliseconds.
constexpr qint64 kDayMs = 86'400'000;
constexpr qint64 kHourMs = 3'600'000;

// The sizes that scaleNamed matches by name; small() returns the first.
const Scale kScales[] = {
    {"demo", 60, 25, 8, 420, 14, 90, false},
    {"busy", 2000, 1500, 40, 100'000, 5000, 3 * 365, true},
    {"stress", 50'000, 20'000, 200, 1'000'000, 50'000, 5 * 365, true},
};

// Chooses which list sizesOf gives a category's variants.
enum class SizeKind
{
    Clothing,
    Trousers,
    Shoes,
    Abaya,
    Kids
};

// One category of goods: its products cycle through `names`, draw prices between minPrice and
// maxPrice, and take variant sizes from the `sizes` list.
struct CategorySpec
{
    const char* category;
    std::vector<const char*> names;
    SizeKind sizes;
    int minPrice;
    int maxPrice;
};

// Every category holds a word the program picks its icon by.
const std::vector<CategorySpec>& categories()
{
    // Built once on first call, so references into it stay valid for the whole run.
    static const std::vector<CategorySpec> list = {
        {"قميص رجالي",
         {"قميص رجالي قطن", "قميص رجالي كتان", "قميص رجالي كاروهات", "قميص رجالي سادة", "قميص رجالي أكسفورد"},
         SizeKind::Clothing,
         250,
         650},
        {"تيشيرت",
         {"تيشيرت قطن", "تيشيرت بولو", "تيشيرت رياضي", "تيشيرت مطبوع", "تيشيرت أوفر سايز"},
         SizeKind::Clothing,
         150,
         400},
        {"فستان",
         {"فستان سهرة", "فستان صيفي", "فستان مشجر", "فستان كاجوال", "فستان ماكسي"},
         SizeKind::Clothing,
         450,
         1800},
        {"جينز", {"جينز سليم", "جينز واسع", "جينز مستقيم", "جينز ممزق", "جينز حريمي"}, SizeKind::Trousers, 350, 900},
        {"حذاء",
         {"حذاء جلد كلاسيك", "حذاء رياضي", "حذاء كاجوال", "حذاء سهرة", "حذاء شتوي"},
         SizeKind::Shoes,
         400,
         1500},
        {"عباية",
         {"عباية سوداء مطرزة", "عباية كلوش", "عباية كريب", "عباية خليجية", "عباية بأكمام واسعة"},
         SizeKind::Abaya,
         600,
         2200},
        {"جاكيت أطفال",
         {"جاكيت أطفال شتوي", "جاكيت أطفال جينز", "جاكيت أطفال بغطاء رأس", "جاكيت أطفال مبطن"},
         SizeKind::Kids,
         300,
         750},
        {"بنطلون رجالي", {"بنطلون قماش", "بنطلون كارجو", "بنطلون تشينو", "بنطلون رياضي"}, SizeKind::Trousers, 300, 700},
        {"بلوفر", {"بلوفر صوف", "بلوفر بياقة عالية", "بلوفر تريكو", "بلوفر بسحاب"}, SizeKind::Clothing, 350, 850},
        {"ملابس نساء", {"بلوزة شيفون", "بلوزة قطن", "تنورة ميدي", "طقم حريمي"}, SizeKind::Clothing, 250, 900},
        {"ملابس أطفال", {"طقم أطفال قطن", "بيجامة أطفال", "تيشيرت أطفال", "بنطلون أطفال"}, SizeKind::Kids, 150, 450},
        {"بليزر", {"بليزر رجالي كلاسيك", "بليزر كتان", "بليزر حريمي"}, SizeKind::Clothing, 900, 2500},
    };
    return list;
}

// The last return only serves compilers that want a value after a switch over every enumerator.
const std::vector<const char*>& sizesOf(SizeKind kind)
{
    static const std::vector<const char*> clothing = {"S", "M", "L", "XL", "XXL"};
    static const std::vector<const char*> trousers = {"30", "32", "34", "36", "38"};
    static const std::vector<const char*> shoes = {"40", "41", "42", "43", "44", "45"};
    static const std::vector<const char*> abaya = {"52", "54", "56", "58"};
    static const std::vector<const char*> kids = {"2 سنة", "4 سنوات", "6 سنوات", "8 سنوات", "10 سنوات"};
    switch (kind) {
    case SizeKind::Clothing:
        return clothing;
    case SizeKind::Trousers:
        return trousers;
    case SizeKind::Shoes:
        return shoes;
    case SizeKind::Abaya:
        return abaya;
    case SizeKind::Kids:
        return kids;
    }
    return clothing;
}

// products() wraps its colour index around this list.
const std::vector<const char*> kColours = {"أسود", "أبيض", "كحلي", "رمادي", "بيج", "أزرق",
                                           "أحمر", "بني",  "وردي", "أخضر",  "زيتي"};
const std::vector<const char*> kStyles = {"كلاسيك", "مودرن",   "تركي",   "إيطالي", "صيفي",
                                          "شتوي",   "بريميوم", "كاجوال", "عملي",   "فاخر"};
// The empty entry leaves a product without a description one draw in five.
const std::vector<const char*> kDescriptions = {"خامة ممتازة ومريحة", "تصميم عصري بخامة عالية الجودة",
                                                "قطن مصري مئة بالمئة", "مناسب للخروج والعمل", ""};
// kMaleNames supplies both male first names and every customer's middle name.
const std::vector<const char*> kMaleNames = {"أحمد", "محمد", "محمود", "مصطفى",   "عمر",  "يوسف", "خالد",
                                             "طارق", "حسن",  "كريم",  "إبراهيم", "سامي", "هشام", "وليد"};
const std::vector<const char*> kFemaleNames = {"فاطمة", "مريم", "نور",  "سارة", "منى",   "هبة",   "ياسمين",
                                               "دينا",  "ريم",  "سلمى", "آية",  "نادية", "رانيا", "ليلى"};
const std::vector<const char*> kFamilyNames = {"حسن",  "عبد الله", "السيد",  "إبراهيم", "منصور",  "الشريف",
                                               "عادل", "فؤاد",     "سليمان", "النجار",  "الجمال", "رمضان"};
// The empty entry leaves about one address in eight blank.
const std::vector<const char*> kAddresses = {
    "القاهرة - مدينة نصر",   "الجيزة - الدقي", "القاهرة - المعادي", "الإسكندرية - سموحة",
    "القاهرة - مصر الجديدة", "الجيزة - الهرم", "القاهرة - شبرا",    ""};
// Past the eighth supplier the names come round again with a branch number (see suppliers()).
const std::vector<const char*> kSupplierNames = {
    "مصنع النيل للملابس",      "شركة الأهرام للنسيج",    "مؤسسة الشروق للأزياء",      "مصنع الدلتا للجينز",
    "شركة الإسكندرية للأحذية", "مشغل الياسمين للعبايات", "شركة الفجر لملابس الأطفال", "مؤسسة الريان للتريكو"};
// kSellerWeights matches kSellers entry by entry and sums to 100, so the first seller rings up 30
// of every 100 named sales.
const std::vector<const char*> kSellers = {"أحمد", "سارة", "محمد علي", "منى", "كريم", "ياسمين"};
const std::vector<int> kSellerWeights = {30, 25, 18, 12, 10, 5};
// The two empty entries leave two returns in five without a note.
const std::vector<const char*> kReturnNotes = {"مقاس غير مناسب", "عيب في الخامة", "اللون مختلف", "", ""};

// Share of the day's sales per opening hour, 09:00 to 23:00.
const std::vector<int> kHourWeights = {2, 4, 6, 8, 9, 7, 6, 6, 8, 10, 12, 12, 10, 6, 3};

// sales() compares these pointers, not their texts, to spot an on-account sale.
const char* const kCash = "نقدي";
const char* const kCard = "بطاقة";
const char* const kTransfer = "تحويل بنكي";
const char* const kOnAccount = "آجل";

// Applied to each sale's subtotal: a subtotal of 500 carries 70 tax.
constexpr double kTaxRate = 0.14;

// A local time as milliseconds since the start of Julian day 0; the text
// order of the formatted stamps is the order of these numbers.
using Stamp = qint64;

// The Julian day gives the date and the remainder the time: 47,107,250 ms into the day prints as
// T13:05:07.250.
std::string stampText(Stamp stamp)
{
    const QDate date = QDate::fromJulianDay(stamp / kDayMs);
    const qint64 ms = stamp % kDayMs;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", date.year(), date.month(), date.day(),
                  int(ms / kHourMs), int(ms / 60'000 % 60), int(ms / 1000 % 60), int(ms % 1000));
    return text;
}

// The instant of a local stamp, in microseconds since 1970-01-01 UTC: the
// order the program lists sales in.
qint64 instantOf(Stamp stamp)
{
    // Rebuilds the local date and time from the day and milliseconds before converting to an
    // instant.
    const QDateTime local(QDate::fromJulianDay(stamp / kDayMs), QTime::fromMSecsSinceStartOfDay(int(stamp % kDayMs)));
    return records::instantMicros(local);
}

// The reverse of stampText's split: Julian day times kDayMs plus the milliseconds since midnight.
Stamp stampOf(const QDateTime& time)
{
    return time.date().toJulianDay() * kDayMs + time.time().msecsSinceStartOfDay();
}

// "622", the serial's last nine digits zero-padded, then the EAN-13 check digit; serial 1 gives
// 6220000000013.
std::string ean13(qint64 serial)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "622%09lld", static_cast<long long>(serial % 1'000'000'000));
    int sum = 0;
    // Even positions weigh 1, odd positions 3; for serial 1 the sum is 6+6+2+3 = 17, so the check
    // digit is (10 - 7) % 10 = 3.
    for (int i = 0; i < 12; ++i)
        sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
    digits[12] = char('0' + (10 - sum % 10) % 10);
    digits[13] = 0;
    return digits;
}

// Rounds to hundredths: 10.006 becomes 1000.6, then 1001, then 10.01.
double roundMoney(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

// A size/colour combination with the pieces sold, taken back and left on the shelf, which later
// set its delivered quantity.
struct Variant
{
    qint64 id;
    const char* size;
    const char* colour;
    int sold = 0;
    int returned = 0;
    int finalStock = 0;
};

// A product as the generator remembers it between steps: row id, price, cost, the index of the
// supplier it is bought from, and its variants.
struct ProductInfo
{
    qint64 id = 0;
    std::string name;
    double price = 0;
    double cost = 0;
    int supplier = 0;
    std::vector<Variant> variants;
    int sold = 0; // pieces sold of a product without variants
    // Like `sold`, used only when the product has no variants; otherwise each Variant keeps its
    // own counts.
    int returned = 0;
    int finalStock = 0;
};

// One line of the sale being built, by index into m_products and its variants; saleItemId is
// filled after insertion so a return can point at it.
struct Line
{
    qint64 saleItemId;
    int product;
    int variant; // -1 without
    int quantity;
    double unitPrice;
};

// Writes every table's rows through the open connection, keeping in memory what later steps need:
// ids, pieces sold and returned, and customers' joining times.
class Generator
{
public:
    Generator(SqliteConnection& db, const Scale& scale, int days, quint64 seed,
              const std::function<void(const QString&)>& progress)
        : m_db(db)
        , m_scale(scale)
        , m_days(days)
        , m_random(seed)
        , m_progress(progress)
    {
        // The clock is read once, so every step caps its times against the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        m_now = stampOf(now);
        m_today = now.date().toJulianDay();
        // The history spans `days` days ending today: with 90 days and today's Julian day T, the
        // first day is T - 89.
        m_firstDay = m_today - days + 1;
    }

    // Sales draw on the popularity and joining times set up before them, and deliveries size
    // themselves on the pieces sold and returned, so this order is required.
    void run()
    {
        QElapsedTimer timer;
        timer.start();
        products();
        report("products", timer);
        customers();
        suppliers();
        report("customers and suppliers", timer);
        sales();
        report("sales, returns and debts", timer);
        deliveriesAndStock();
        report("deliveries and stock", timer);
    }

    Written written() const
    {
        return {.products = int(m_products.size()),
                .variants = m_variantCount,
                .customers = int(m_customerIds.size()),
                .suppliers = int(m_supplierIds.size()),
                .sales = m_saleCount,
                .lines = m_lineCount,
                .returns = m_returnCount,
                .debts = m_debtCount,
                .deliveries = m_deliveryCount};
    }

private:
    // Both bounds are inclusive: uniform(1, 3) gives 1, 2 or 3.
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    // A draw in [0, 1): `chance() < 0.3` holds three times in ten.
    double chance() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_random); }
    template <typename T>
    const T& pick(const std::vector<T>& list)
    {
        // Expects a non-empty list; every entry is equally likely.
        return list[uniform(0, int(list.size()) - 1)];
    }

    // The time is counted from the start of run(), not from the previous step, e.g. "products done
    // (1.4 s)".
    void report(const char* what, const QElapsedTimer& timer) const
    {
        if (m_progress)
            m_progress(
                QStringLiteral("%1 done (%2 s)").arg(QLatin1String(what)).arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    }

    // `index` counts products within the category. Without model numbers, the first pass uses the
    // names bare and each later pass adds the next style: with five names, index 7 is names[2]
    // followed by kStyles[0].
    std::string productName(const CategorySpec& category, int index)
    {
        const char* base = category.names[index % category.names.size()];
        const int round = int(index / category.names.size());
        std::string name = base;
        // The number 1000 + index keeps every name unique within its category, whatever style is
        // drawn.
        if (m_scale.modelNumbers) {
            name += ' ';
            name += pick(kStyles);
            name += " موديل ";
            name += std::to_string(1000 + index);
        } else if (round > 0) {
            name += ' ';
            name += kStyles[(round - 1) % kStyles.size()];
        }
        return name;
    }

    void products()
    {
        // Products start at quantity 0; deliveriesAndStock sets their final stock once sales are
        // known.
        DbStatement product = m_db.prepare(QStringLiteral(
            "INSERT INTO products (name, description, price, cost, quantity, image_path, category, barcode, "
            "created_at) VALUES (?, ?, ?, ?, 0, NULL, ?, ?, ?)"));
        DbStatement variant = m_db.prepare(
            QStringLiteral("INSERT INTO product_variants (product_id, size, color, quantity) VALUES (?, ?, ?, 0)"));
        const auto& cats = categories();
        std::vector<int> perCategory(cats.size(), 0);
        m_products.reserve(size_t(m_scale.products));
        for (int i = 0; i < m_scale.products; ++i) {
            // Products go round the categories in turn, so every category gets about the same
            // count.
            const size_t c = size_t(i) % cats.size();
            const CategorySpec& category = cats[c];
            ProductInfo info;
            info.name = productName(category, perCategory[c]++);
            // Multiples of five within the category's range, three in ten lowered by one, e.g. 300
            // or 299.
            info.price = uniform(category.minPrice / 5, category.maxPrice / 5) * 5.0 - (chance() < 0.3 ? 1.0 : 0.0);
            // Cost is 45% to 70% of the price, rounded to hundredths.
            info.cost = roundMoney(info.price * (0.45 + 0.25 * chance()));
            // A supplier index, turned into a row id only when deliveries are written; it needs at
            // least one supplier.
            info.supplier = uniform(0, m_scale.suppliers - 1);
            // Added 1 to 60 days before the history starts, between 09:00 and 20:59.
            const Stamp created =
                (m_firstDay - uniform(1, 60)) * kDayMs + uniform(9, 20) * kHourMs + uniform(0, int(kHourMs) - 1);
            const std::string createdText = stampText(created);
            // Serial i + 1 gives every product its own barcode as long as there are fewer than a
            // billion products.
            const std::string barcode = ean13(i + 1);
            product.reset();
            product.bindAll(info.name.c_str(), pick(kDescriptions), info.price, info.cost, category.category,
                            barcode.c_str(), createdText.c_str());
            product.execute();
            info.id = m_db.lastInsertRowId();

            // About one product in seven is sold as one piece type; the
            // others come in two to five size/colour combinations.
            if (chance() >= 0.15) {
                const auto& sizes = sizesOf(category.sizes);
                const int count = uniform(2, 5);
                const int firstSize = uniform(0, int(sizes.size()) - 1);
                const int colourCount = uniform(1, 2);
                const int firstColour = uniform(0, int(kColours.size()) - 1);
                // Variants walk the sizes from a random start, with one or two colours per size.
                // With 4 variants, two colours, size start 3 of five and colour start 10 of
                // eleven, they are (3,10), (3,0), (4,10) and (4,0).
                for (int v = 0; v < count; ++v) {
                    const char* size = sizes[size_t(firstSize + v / colourCount) % sizes.size()];
                    const char* colour = kColours[size_t(firstColour + v % colourCount) % kColours.size()];
                    variant.reset();
                    variant.bindAll(info.id, size, colour);
                    variant.execute();
                    info.variants.push_back(Variant{m_db.lastInsertRowId(), size, colour});
                }
            }
            m_variantCount += int(info.variants.size());
            m_products.push_back(std::move(info));
        }

        // Best sellers sell far more than the long tail.
        std::vector<double> weights(m_products.size());
        // Weight 1/(i+3)^0.9: about 0.37 for the first product and about 0.016 for the hundredth,
        // over twenty times less.
        for (size_t i = 0; i < weights.size(); ++i)
            weights[i] = 1.0 / std::pow(double(i) + 3.0, 0.9);
        // Shuffled so the best sellers land anywhere in the catalogue, not on the first products
        // of the first categories.
        std::shuffle(weights.begin(), weights.end(), m_random);
        // Draws a product index by these weights for each sale line.
        m_popularity = std::discrete_distribution<int>(weights.begin(), weights.end());
    }

    void customers()
    {
        DbStatement insert = m_db.prepare(QStringLiteral(
            "INSERT INTO customers (name, phone, email, address, notes, created_at) VALUES (?, ?, ?, ?, ?, ?)"));
        // Joined over the years, a tenth before the history starts; ids
        // follow the joining order.
        std::vector<Stamp> joined(static_cast<size_t>(m_scale.customers));
        for (Stamp& stamp : joined) {
            // One in ten joined the day before the first day; the rest joined on a random day of
            // the history, between 10:00 and 21:59, but no later than an hour ago.
            const qint64 day = chance() < 0.1 ? m_firstDay - 1 : m_firstDay + uniform(0, m_days - 1);
            stamp = std::min(m_now - kHourMs, day * kDayMs + uniform(10, 21) * kHourMs + uniform(0, int(kHourMs) - 1));
        }
        // Inserting in sorted order makes row ids rise with joining time and keeps
        // m_customerJoined in step with m_customerIds.
        std::sort(joined.begin(), joined.end());
        static const char* const prefixes[] = {"010", "011", "012", "015"};
        for (int i = 0; i < m_scale.customers; ++i) {
            // A female first name in 55 draws of 100, a male one otherwise, then a male name and a
            // family name.
            std::string name = chance() < 0.55 ? pick(kFemaleNames) : pick(kMaleNames);
            name += ' ';
            name += pick(kMaleNames);
            name += ' ';
            name += pick(kFamilyNames);
            char phone[24];
            // One of four prefixes and eight zero-padded digits: 11 digits in all.
            std::snprintf(phone, sizeof phone, "%s%08d", prefixes[uniform(0, 3)], uniform(0, 99'999'999));
            char email[48] = "";
            if (chance() < 0.2)
                std::snprintf(email, sizeof email, "client%d@example.com", i + 1);
            const std::string created = stampText(joined[size_t(i)]);
            insert.reset();
            insert.bindAll(name.c_str(), static_cast<const char*>(phone), static_cast<const char*>(email),
                           pick(kAddresses), chance() < 0.1 ? "عميل دائم" : "", created.c_str());
            insert.execute();
            m_customerIds.push_back(m_db.lastInsertRowId());
        }
        // Kept sorted for the binary search in knownCustomers.
        m_customerJoined = std::move(joined);
    }

    void suppliers()
    {
        DbStatement insert = m_db.prepare(
            QStringLiteral("INSERT INTO suppliers (name, phone, address, notes, created_at) VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; i < m_scale.suppliers; ++i) {
            // The ninth supplier (i = 8) takes the first name again with branch number 8 / 8 + 1 =
            // 2.
            std::string name = kSupplierNames[size_t(i) % kSupplierNames.size()];
            if (i >= int(kSupplierNames.size()))
                name += " - فرع " + std::to_string(size_t(i) / kSupplierNames.size() + 1);
            char phone[24];
            std::snprintf(phone, sizeof phone, "02%08d", uniform(0, 99'999'999));
            // Between 61 and 120 days before the history, so every supplier predates every
            // product, which is added at most 60 days before.
            const std::string created = stampText((m_firstDay - uniform(61, 120)) * kDayMs + 11 * kHourMs);
            insert.reset();
            insert.bindAll(name.c_str(), static_cast<const char*>(phone), pick(kAddresses), "", created.c_str());
            insert.execute();
            m_supplierIds.push_back(m_db.lastInsertRowId());
        }
    }

    // How many sales each day of the history gets: busier Thursdays to
    // Saturdays, a shop that grows over the years, some noise, and today
    // only as far as the day has gone.
    std::vector<int> salesPerDay()
    {
        std::vector<double> weights(static_cast<size_t>(m_days));
        // Minutes since 09:00 now, or zero before opening; at 12:30 it is 210.
        const qint64 minutesOpenToday = std::max<qint64>(0, (m_now % kDayMs - 9 * kHourMs) / 60'000);
        for (int d = 0; d < m_days; ++d) {
            const QDate date = QDate::fromJulianDay(m_firstDay + d);
            double weight = 1.0;
            // Thursday to Saturday sell more, Friday most.
            switch (date.dayOfWeek()) {
            case Qt::Friday:
                weight = 1.5;
                break;
            case Qt::Thursday:
                weight = 1.3;
                break;
            case Qt::Saturday:
                weight = 1.2;
                break;
            default:
                break;
            }
            // Growth from 0.7 on the first day towards 1.3 on the last, then up to 20% noise
            // either way.
            weight *= 0.7 + 0.6 * d / double(m_days);
            weight *= 0.8 + 0.4 * chance();
            if (m_firstDay + d == m_today)
                weight *= std::clamp(minutesOpenToday / 840.0, 0.15, 1.0);
            weights[size_t(d)] = weight;
        }
        double total = 0;
        for (double w : weights)
            total += w;
        std::vector<int> counts(static_cast<size_t>(m_days));
        double carried = 0;
        int given = 0;
        // The running total is rounded rather than each day, so rounding errors do not pile up,
        // and the last day takes whatever makes the sum exactly m_scale.sales. Shares of 2.4 and
        // 2.5 give 2 and then 5 - 2 = 3.
        for (int d = 0; d < m_days; ++d) {
            carried += weights[size_t(d)] / total * m_scale.sales;
            const int upTo = d + 1 == m_days ? m_scale.sales : int(std::llround(carried));
            counts[size_t(d)] = upTo - given;
            given = upTo;
        }
        // A handful of sales today even in a small shop early in the day.
        const int wantedToday = std::min(5, m_scale.sales);
        // Sales are taken from the earliest days and given to today until it has min(5, sales);
        // the total stays the same. A one-day history has nothing to move.
        for (int d = 0; counts.back() < wantedToday && d + 1 < m_days; ++d) {
            const int moved = std::min(counts[size_t(d)], wantedToday - counts.back());
            counts[size_t(d)] -= moved;
            counts.back() += moved;
        }
        return counts;
    }

    // The sale times of one day in order; today's only up to a minute ago.
    std::vector<Stamp> saleTimes(qint64 day, int count)
    {
        // A negative count gives no times.
        std::vector<Stamp> times(size_t(std::max(0, count)));
        const Stamp dayStart = day * kDayMs;
        if (day == m_today) {
            // Before opening time the early sales fall in the last three hours.
            const Stamp to = std::max(dayStart + 1, m_now - 60'000);
            // At 07:00 the window is 03:59 to 06:59; at 15:00 it runs from 09:00 to 14:59.
            const Stamp from = std::max(dayStart, std::min(dayStart + 9 * kHourMs, to - 3 * kHourMs));
            for (Stamp& t : times)
                t = from + std::uniform_int_distribution<qint64>(0, to - from - 1)(m_random);
        } else {
            for (Stamp& t : times)
                t = dayStart + (9 + m_hours(m_random)) * kHourMs + uniform(0, int(kHourMs) - 1);
        }
        // Sorted because receipt numbers are given in loop order, so they follow the time.
        std::sort(times.begin(), times.end());
        return times;
    }

    // Customers who had joined by `time`, counting a join at that very millisecond; they hold the
    // first that many ids.
    int knownCustomers(Stamp time) const
    {
        return int(std::upper_bound(m_customerJoined.begin(), m_customerJoined.end(), time) - m_customerJoined.begin());
    }

    void sales()
    {
        DbStatement sale = m_db.prepare(QStringLiteral(
            "INSERT INTO sales (customer_id, total_amount, discount, tax, payment_method, notes, seller_name, "
            "created_at, created_utc_us, till_code, receipt_no) VALUES (?, ?, ?, ?, ?, '', ?, ?, ?, 'A', ?)"));
        DbStatement item = m_db.prepare(QStringLiteral(
            "INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, variant_id, size, "
            "color) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        DbStatement returnRow = m_db.prepare(QStringLiteral(
            "INSERT INTO returns (sale_id, customer_id, total_amount, notes, created_at) VALUES (?, ?, ?, ?, ?)"));
        DbStatement returnItem = m_db.prepare(QStringLiteral(
            "INSERT INTO return_items (return_id, sale_item_id, product_id, variant_id, product_name, size, color, "
            "quantity, unit_price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        DbStatement debt = m_db.prepare(QStringLiteral(
            "INSERT INTO debts (customer_id, sale_id, amount, remaining, created_at) VALUES (?, ?, ?, ?, ?)"));
        DbStatement payment =
            m_db.prepare(QStringLiteral("INSERT INTO debt_payments (debt_id, amount, created_at) VALUES (?, ?, ?)"));

        // One to six lines, three on average.
        std::discrete_distribution<int> lineCount({20, 25, 20, 15, 12, 8});
        std::discrete_distribution<int> sellers(kSellerWeights.begin(), kSellerWeights.end());
        // The expected share of sales that get a return, m_scale.returns out of m_scale.sales.
        const double returnShare = double(m_scale.returns) / m_scale.sales;
        const std::vector<int> perDay = salesPerDay();
        std::vector<Line> lines;
        int done = 0;

        for (int d = 0; d < m_days; ++d) {
            for (const Stamp time : saleTimes(m_firstDay + d, perDay[size_t(d)])) {
                const double p = chance();
                // kCash below 0.60, kCard below 0.85, kTransfer below 0.92, else kOnAccount: 60,
                // 25, 7 and 8 in 100.
                const char* method = p < 0.60 ? kCash : p < 0.85 ? kCard : p < 0.92 ? kTransfer : kOnAccount;
                const int known = knownCustomers(time);
                std::optional<qint64> customer;
                // An on-account sale names a customer whenever one has joined; other sales do so
                // three times in ten. With no customer yet, an on-account sale becomes cash,
                // because a debt needs a customer.
                if (known > 0 && (method == kOnAccount || chance() < 0.3)) {
                    // Regulars who joined early come back most often.
                    const double u = chance();
                    // Squaring u favours early joiners: with 100 known customers, u = 0.5 picks
                    // index 25, and half of all picks fall below it.
                    customer = m_customerIds[size_t(std::min(known - 1, int(known * u * u)))];
                } else if (method == kOnAccount) {
                    method = kCash;
                }

                // Distinct product/variant pairs, mostly one piece each.
                lines.clear();
                double subtotal = 0;
                const int wanted = lineCount(m_random) + 1;
                for (int l = 0; l < wanted; ++l) {
                    const int productIndex = m_popularity(m_random);
                    const ProductInfo& product = m_products[size_t(productIndex)];
                    const int variantIndex =
                        product.variants.empty() ? -1 : uniform(0, int(product.variants.size()) - 1);
                    const bool repeated = std::any_of(lines.begin(), lines.end(), [&](const Line& line) {
                        return line.product == productIndex && line.variant == variantIndex;
                    });
                    // A repeated pair is skipped, not drawn again, so a sale can have fewer lines
                    // than `wanted`; the first draw always counts.
                    if (repeated)
                        continue;
                    const double q = chance();
                    // One piece 85 times in 100, two pieces 12 times, three pieces 3 times.
                    const int quantity = q < 0.85 ? 1 : q < 0.97 ? 2 : 3;
                    lines.push_back(Line{0, productIndex, variantIndex, quantity, product.price});
                    subtotal += quantity * product.price;
                }
                // Tax on the subtotal before the discount, as the checkout does.
                const double tax = subtotal * kTaxRate;
                // Eight sales in a hundred get 5% or 10% off, rounded to a whole amount: on a
                // subtotal of 500, 10% gives 50 off and a total of 500 + 70 - 50 = 520.
                const double discount = chance() < 0.08 ? std::round(subtotal * (chance() < 0.5 ? 0.05 : 0.10)) : 0.0;
                const double total = subtotal + tax - discount;
                // Three sales in a hundred carry no seller name; the rest follow kSellerWeights.
                const char* seller = chance() < 0.03 ? "" : kSellers[size_t(sellers(m_random))];
                const std::string stamp = stampText(time);

                sale.reset();
                // Till A's receipts, numbered in the order they were rung up.
                sale.bindAll(customer, total, discount, tax, method, seller, stamp.c_str(), instantOf(time),
                             qint64(done + 1));
                sale.execute();
                const qint64 saleId = m_db.lastInsertRowId();

                // Each line's pieces count as sold on its variant, or on the product when it has
                // none; deliveriesAndStock reads these counts.
                for (Line& line : lines) {
                    ProductInfo& product = m_products[size_t(line.product)];
                    item.reset();
                    item.bind(1, saleId).bind(2, product.id).bind(3, product.name.c_str()).bind(4, line.quantity);
                    item.bind(5, line.unitPrice);
                    if (line.variant >= 0) {
                        Variant& variant = product.variants[size_t(line.variant)];
                        item.bind(6, variant.id).bind(7, variant.size).bind(8, variant.colour);
                        variant.sold += line.quantity;
                    } else {
                        item.bind(6, nullptr).bind(7, "").bind(8, "");
                        product.sold += line.quantity;
                    }
                    item.execute();
                    // Return items point back at this row.
                    line.saleItemId = m_db.lastInsertRowId();
                }
                m_lineCount += qint64(lines.size());

                // Some goods come back within two weeks.
                double refund = 0;
                if (chance() < returnShare) {
                    // One hour to 14 days after the sale, capped at a minute ago; the check below
                    // drops the return when that cap is not after the sale.
                    const Stamp when = std::min(
                        m_now - 60'000, time + std::uniform_int_distribution<qint64>(kHourMs, 14 * kDayMs)(m_random));
                    if (when > time)
                        refund = storeReturn(returnRow, returnItem, saleId, customer, when, lines);
                }

                // Any refund lowers the debt the sale leaves.
                if (method == kOnAccount && customer)
                    onAccount(debt, payment, *customer, saleId, total, refund, time);

                if (++done % 100'000 == 0 && m_progress)
                    m_progress(QStringLiteral("%1 sales").arg(done));
            }
        }
        m_saleCount = done;
        // The till goes on from its last receipt.
        DbStatement till = m_db.prepare(QStringLiteral("INSERT INTO tills (code, last_receipt_no) VALUES ('A', ?) ON "
                                                       "CONFLICT (code) DO UPDATE SET last_receipt_no = "
                                                       "excluded.last_receipt_no"));
        // Receipts ran from 1 to `done`, so the till continues at done + 1, whether or not a row
        // for till A already exists.
        till.bindAll(qint64(done));
        till.execute();
    }

    // One or two lines of the sale come back, some of their pieces.
    double storeReturn(DbStatement& returnRow, DbStatement& returnItem, qint64 saleId, std::optional<qint64> customer,
                       Stamp when, std::vector<Line>& lines)
    {
        // Shuffled so that the first one or two lines, the ones returned, are chosen at random.
        std::shuffle(lines.begin(), lines.end(), m_random);
        // One line three times in four, otherwise two, but never more than the sale has.
        const int count = std::min<int>(int(lines.size()), chance() < 0.75 ? 1 : 2);
        std::vector<int> quantities(static_cast<size_t>(count));
        double refund = 0;
        for (int r = 0; r < count; ++r) {
            // Between one piece and all of the line. The refund is unit price times pieces, with
            // no tax or discount: 2 pieces at 349 refund 698.
            quantities[size_t(r)] = uniform(1, lines[size_t(r)].quantity);
            refund += lines[size_t(r)].unitPrice * quantities[size_t(r)];
        }
        const std::string stamp = stampText(when);
        returnRow.reset();
        returnRow.bindAll(saleId, customer, refund, pick(kReturnNotes), stamp.c_str());
        returnRow.execute();
        const qint64 returnId = m_db.lastInsertRowId();
        for (int r = 0; r < count; ++r) {
            const Line& line = lines[size_t(r)];
            ProductInfo& product = m_products[size_t(line.product)];
            returnItem.reset();
            // Bound by position to match the column list: product name is 5, variant id 4.
            returnItem.bind(1, returnId).bind(2, line.saleItemId).bind(3, product.id).bind(5, product.name.c_str());
            if (line.variant >= 0) {
                Variant& variant = product.variants[size_t(line.variant)];
                returnItem.bind(4, variant.id).bind(6, variant.size).bind(7, variant.colour);
                // Returned pieces count as back on the shelf, so fewer are delivered: 12 sold, 2
                // returned and 5 left means 15 delivered.
                variant.returned += quantities[size_t(r)];
            } else {
                returnItem.bind(4, nullptr).bind(6, "").bind(7, "");
                product.returned += quantities[size_t(r)];
            }
            returnItem.bind(8, quantities[size_t(r)]).bind(9, line.unitPrice);
            returnItem.execute();
        }
        ++m_returnCount;
        return refund;
    }

    // The unpaid part of an on-account sale becomes a debt, lowered by any
    // return on the sale; older debts have mostly been paid off since, in
    // one to three payments.
    void onAccount(DbStatement& debt, DbStatement& payment, qint64 customer, qint64 saleId, double total, double refund,
                   Stamp time)
    {
        // Half of on-account sales pay nothing at the counter; the other half pay 20% to 60% of
        // the total, rounded to a whole amount.
        const double paidAtCounter = chance() < 0.5 ? 0.0 : std::round(total * (0.2 + 0.4 * chance()));
        const double amount = roundMoney(total - paidAtCounter);
        // Nothing owed means no debt row.
        if (amount <= 0)
            return;
        // A return lowers what is still owed, but never below zero.
        double remaining = std::max(0.0, roundMoney(amount - refund));
        const qint64 ageDays = (m_now - time) / kDayMs;
        // The older the sale, the likelier a payment: 90% past 60 days, 50% past 14 days,
        // otherwise 20%.
        const double settled = ageDays > 60 ? 0.9 : ageDays > 14 ? 0.5 : 0.2;
        std::vector<std::pair<Stamp, double>> payments;
        if (remaining > 0 && chance() < settled) {
            // Only debts older than 14 days may be paid off in full, four times in five; otherwise
            // 30% to 70% of what remains is paid.
            const bool full = ageDays > 14 && chance() < 0.8;
            const double toPay = full ? remaining : roundMoney(remaining * (0.3 + 0.4 * chance()));
            const int count = uniform(1, 3);
            // The time since the sale less a minute, held between one hour and 90 days; payments
            // fall half an hour to `span` after the sale, and never later than a second ago.
            const Stamp span = std::max<Stamp>(kHourMs, std::min(m_now - 60'000 - time, 90 * kDayMs));
            std::vector<Stamp> times(static_cast<size_t>(count));
            for (Stamp& t : times)
                t = std::min(m_now - 1000, time + std::uniform_int_distribution<qint64>(kHourMs / 2, span)(m_random));
            std::sort(times.begin(), times.end());
            double left = toPay;
            for (int i = 0; i < count; ++i) {
                // Equal parts rounded to hundredths, with the last one taking the rest so the
                // parts sum to toPay: 100 in three is 33.33, 33.33 and 33.34.
                const double part = i + 1 == count ? left : roundMoney(toPay / count);
                left = roundMoney(left - part);
                payments.emplace_back(times[size_t(i)], part);
            }
            remaining = roundMoney(remaining - toPay);
        }
        // One millisecond after the sale, so the debt sorts after it.
        const std::string stamp = stampText(time + 1);
        debt.reset();
        debt.bindAll(customer, saleId, amount, std::max(0.0, remaining), stamp.c_str());
        debt.execute();
        const qint64 debtId = m_db.lastInsertRowId();
        for (const auto& [when, part] : payments) {
            const std::string paidAt = stampText(when);
            payment.reset();
            payment.bindAll(debtId, part, paidAt.c_str());
            payment.execute();
        }
        ++m_debtCount;
    }

    // Final stock per product and variant: most well stocked, some low, some
    // sold out. Everything sold or on the shelf arrived by delivery, one line
    // per piece type, grouped by supplier into deliveries of a few products.
    void deliveriesAndStock()
    {
        DbStatement setProduct = m_db.prepare(QStringLiteral("UPDATE products SET quantity = ? WHERE id = ?"));
        DbStatement setVariant = m_db.prepare(QStringLiteral("UPDATE product_variants SET quantity = ? WHERE id = ?"));
        std::vector<std::vector<int>> bySupplier(static_cast<size_t>(m_scale.suppliers));
        for (size_t i = 0; i < m_products.size(); ++i) {
            ProductInfo& product = m_products[i];
            // About one product in sixteen is sold out and one in ten runs low
            // (five pieces or fewer over all its sizes and colours).
            const double level = chance();
            // Sold out below 0.06, one to five pieces in all below 0.16, otherwise -1 for normal
            // stock.
            const int pieces = level < 0.06 ? 0 : level < 0.16 ? uniform(1, 5) : -1;
            if (product.variants.empty()) {
                // Without variants, the product holds the chosen pieces, or 6 to 60.
                product.finalStock = pieces >= 0 ? pieces : uniform(6, 60);
            } else {
                product.finalStock = 0;
                for (Variant& variant : product.variants)
                    variant.finalStock = pieces >= 0 ? 0 : chance() < 0.1 ? uniform(0, 2) : uniform(3, 25);
                for (int p = 0; p < pieces; ++p)
                    ++product.variants[size_t(uniform(0, int(product.variants.size()) - 1))].finalStock;
                for (Variant& variant : product.variants) {
                    // The product's quantity is the sum over its variants.
                    product.finalStock += variant.finalStock;
                    setVariant.reset();
                    setVariant.bindAll(variant.finalStock, variant.id);
                    setVariant.execute();
                }
            }
            setProduct.reset();
            setProduct.bindAll(product.finalStock, product.id);
            setProduct.execute();
            // Grouping by supplier keeps each delivery to one supplier's goods.
            bySupplier[size_t(product.supplier)].push_back(int(i));
        }

        struct Delivery
        {
            Stamp time;
            int supplier;
            std::vector<int> products;
        };
        std::vector<Delivery> deliveries;
        for (int s = 0; s < m_scale.suppliers; ++s) {
            const std::vector<int>& list = bySupplier[size_t(s)];
            for (size_t at = 0; at < list.size();) {
                // Chunks of 4 to 12 products, the last one taking whatever is left: 10 products
                // may go as 7 and 3.
                const size_t size = std::min<size_t>(list.size() - at, size_t(uniform(4, 12)));
                // A third stocked the shop before the history starts.
                const qint64 day = chance() < 0.3 ? m_firstDay - uniform(1, 30) : m_firstDay + uniform(0, m_days - 1);
                // Three deliveries in ten fall 1 to 30 days before the history; the rest fall
                // within it, between 09:00 and 16:59, no later than an hour ago.
                const Stamp time =
                    std::min(m_now - kHourMs, day * kDayMs + uniform(9, 16) * kHourMs + uniform(0, int(kHourMs) - 1));
                deliveries.push_back(
                    Delivery{time, s, std::vector<int>(list.begin() + long(at), list.begin() + long(at + size))});
                at += size;
            }
        }
        // Sorted so purchase ids rise with delivery time.
        std::sort(deliveries.begin(), deliveries.end(),
                  [](const Delivery& a, const Delivery& b) { return a.time < b.time; });

        DbStatement purchase = m_db.prepare(
            QStringLiteral("INSERT INTO purchases (supplier_id, total_amount, notes, created_at) VALUES (?, ?, ?, ?)"));
        // The lines need the purchase id before the total is known, so the row goes in with 0 and
        // is updated afterwards.
        DbStatement setTotal = m_db.prepare(QStringLiteral("UPDATE purchases SET total_amount = ? WHERE id = ?"));
        DbStatement line = m_db.prepare(QStringLiteral(
            "INSERT INTO purchase_items (purchase_id, product_id, variant_id, product_name, size, color, quantity, "
            "unit_cost) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const Delivery& delivery : deliveries) {
            const std::string stamp = stampText(delivery.time);
            purchase.reset();
            purchase.bindAll(m_supplierIds[size_t(delivery.supplier)], 0.0, chance() < 0.2 ? "فاتورة مورد" : "",
                             stamp.c_str());
            purchase.execute();
            const qint64 purchaseId = m_db.lastInsertRowId();
            double total = 0;
            for (int index : delivery.products) {
                const ProductInfo& product = m_products[size_t(index)];
                auto addLine = [&](const Variant* variant, int quantity) {
                    // A piece type with nothing sold and nothing left gets no line.
                    if (quantity <= 0)
                        return;
                    line.reset();
                    line.bind(1, purchaseId).bind(2, product.id).bind(4, product.name.c_str());
                    if (variant)
                        line.bind(3, variant->id).bind(5, variant->size).bind(6, variant->colour);
                    else
                        line.bind(3, nullptr).bind(5, "").bind(6, "");
                    line.bind(7, quantity).bind(8, product.cost);
                    line.execute();
                    total += quantity * product.cost;
                };
                // Delivered is sold minus returned plus final stock, so deliveries less sales plus
                // returns end at the quantities set above. A product with variants gets lines per
                // variant only.
                if (product.variants.empty())
                    addLine(nullptr, product.sold - product.returned + product.finalStock);
                for (const Variant& variant : product.variants)
                    addLine(&variant, variant.sold - variant.returned + variant.finalStock);
            }
            setTotal.reset();
            // The sum of quantity times cost, rounded to hundredths.
            setTotal.bindAll(roundMoney(total), purchaseId);
            setTotal.execute();
        }
        m_deliveryCount = int(deliveries.size());
    }

    SqliteConnection& m_db;
    // m_scale and m_progress are references, so their objects must outlive the generator, as they
    // do in write().
    const Scale& m_scale;
    int m_days;
    // Every draw comes from this one engine in a fixed order of steps, so the seed fixes the
    // sequence of draws.
    std::mt19937_64 m_random;
    const std::function<void(const QString&)>& m_progress;
    // Set by products(), with weights in m_products order.
    std::discrete_distribution<int> m_popularity;
    std::discrete_distribution<int> m_hours{kHourWeights.begin(), kHourWeights.end()};
    // The local stamp at construction; every generated time is capped against it.
    Stamp m_now = 0;
    qint64 m_today = 0;
    qint64 m_firstDay = 0;
    std::vector<ProductInfo> m_products;
    std::vector<qint64> m_customerIds;
    // Parallel to m_customerIds and sorted ascending.
    std::vector<Stamp> m_customerJoined;
    std::vector<qint64> m_supplierIds;
    int m_variantCount = 0;
    int m_saleCount = 0;
    qint64 m_lineCount = 0;
    int m_returnCount = 0;
    int m_debtCount = 0;
    int m_deliveryCount = 0;
};

} // namespace

const Scale& small()
{
    return kScales[0];
}

// Exact, case-sensitive match on the name; nullptr when none matches.
const Scale* scaleNamed(const QString& name)
{
    for (const Scale& candidate : kScales) {
        if (name == QLatin1String(candidate.name))
            return &candidate;
    }
    return nullptr;
}

// `days` must be at least one, because salesPerDay reads the last day's count.
Written write(const QString& path, const Scale& scale, int days, quint64 seed,
              const std::function<void(const QString&)>& progress)
{
    // A fresh file every time; a half-written one is removed again.
    const QString sideSuffixes[] = {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"),
                                    QStringLiteral("-shm")};
    // The same lock as the shop: a running program keeps its file.
    const std::unique_ptr<QLockFile> lock = lockDatabaseFile(path);
    // Removing the file along with its journal, WAL and shared-memory files makes SQLite start
    // from an empty database.
    for (const QString& suffix : sideSuffixes)
        QFile::remove(path + suffix);
    try {
        // Declared inside the try, so the connection is closed during unwinding before the catch
        // deletes its files. The lock is held outside and stays until write() returns.
        SqliteConnection db(path);
        // Bulk loading only: no journal, no syncing, a large page cache.
        db.exec(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -262144;"));
        // One exclusive transaction holds every insert.
        DbTransaction transaction(db, DbTransaction::Mode::Exclusive);
        createTables(db);
        Generator generator(db, scale, days, seed, progress);
        generator.run();
        // The indexes after the rows: one sorted build each instead of
        // millions of scattered index inserts.
        createIndexes(db);
        // Marks the file with the schema version the program expects.
        db.setUserVersion(kSchemaVersion);
        transaction.commit();
        // Switches back to a rollback journal that is deleted after each transaction, for the
        // program's normal use of the file.
        db.exec(QStringLiteral("PRAGMA journal_mode = DELETE;"));
        return generator.written();
    } catch (...) {
        // No partly written file stays behind, and the error reaches the caller unchanged.
        for (const QString& suffix : sideSuffixes)
            QFile::remove(path + suffix);
        throw;
    }
}

} // namespace demoShop
