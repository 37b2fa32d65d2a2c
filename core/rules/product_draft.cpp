/*
 * Turns the product form's typed texts and size/colour rows into checked records and stock
 * changes. A draft starts empty or from a read product; setStoredVariants then fills the rows and
 * keeps the stored list that removals are measured against. problems() checks the rules that
 * buildProduct, buildVariants and buildChanges rely on, and isBlank decides in every one of them
 * which rows are dropped.
 */
#include "core/rules/product_draft.h"

#include "core/base/money.h"
#include "core/base/number_input.h"

#include <QLocale>
#include <QSet>

#include <cmath>
#include <utility>

namespace
{

// Shortest decimal form that still shows a fraction part: "150.0", "12.5".
QString decimalText(double value)
{
    // FloatingPointShortest gives the fewest digits that read back as the same double, so 150
    // prints "150" and gets ".0" appended, while 12.5 stays as it is.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// A price or cost as typed: a finite number, not below 0.
std::optional<double> amountOf(const QString& text)
{
    const std::optional<double> value = numbers::parseNumber(text);
    // Rejects unparsable text, infinities, NaN and negatives; 0 is accepted.
    if (!value || !std::isfinite(*value) || *value < 0)
        return std::nullopt;
    return value;
}

// A quantity as typed; blank counts as 0.
std::optional<qint64> quantityOf(const QString& text)
{
    // Blank becomes 0 before parsing, so an empty quantity field is not an error; anything else is
    // left to parseInteger.
    if (text.trimmed().isEmpty())
        return qint64(0);
    return numbers::parseInteger(text);
}

// A row the form drops without a word: not read from the file, no size, no
// colour and a quantity of 0 (or blank).
bool isBlank(const VariantRow& row)
{
    // An id keeps a row even when it is empty, so a read variant cleared in the form is not
    // dropped. A quantity that fails to parse is not 0, so such a row is never blank and
    // problems() reports it.
    return !row.id && row.size.trimmed().isEmpty() && row.color.trimmed().isEmpty() && quantityOf(row.quantity) == 0;
}

using Pair = std::pair<QString, QString>;

Pair pairOf(const VariantRow& row)
{
    // The trimmed pair is the key for duplicate checks, grid detection and rowAt; the comparison
    // is exact, so "Red" and "red" differ.
    return {row.size.trimmed(), row.color.trimmed()};
}

// The entries trimmed, blank ones and repeats left out, in order.
QStringList cleanList(const QStringList& entries)
{
    QStringList clean;
    for (const QString& entry : entries) {
        const QString text = entry.trimmed();
        if (!text.isEmpty() && !clean.contains(text))
            clean.append(text);
    }
    return clean;
}

} // namespace

const QStringList& ProductDraft::presetSizes()
{
    static const QStringList sizes = {
        QStringLiteral("S"),   QStringLiteral("M"),  QStringLiteral("L"),  QStringLiteral("XL"),
        QStringLiteral("XXL"), QStringLiteral("36"), QStringLiteral("38"), QStringLiteral("40"),
        QStringLiteral("42"),  QStringLiteral("44"), QStringLiteral("46"),
    };
    return sizes;
}

ProductDraft::ProductDraft() = default;

// An edited product starts unloaded, so it cannot be saved before its variants have been read; the
// default constructor keeps m_loaded true.
ProductDraft::ProductDraft(Product product)
    : m_loaded(false)
{
    texts.name = product.name;
    texts.price = decimalText(product.price);
    texts.cost = decimalText(product.cost);
    texts.quantity = QString::number(product.quantity);
    texts.category = product.category;
    texts.barcode = product.barcode;
    texts.description = product.description;
    imagePath = product.imagePath;
    m_original = std::move(product);
}

void ProductDraft::setStoredVariants(const QList<ProductVariant>& variants)
{
    m_stored = variants;
    m_rows.clear();
    for (const ProductVariant& variant : variants) {
        VariantRow row;
        row.id = variant.id;
        row.size = variant.size;
        row.color = variant.color;
        // storedQuantity keeps the read figure so that buildChanges can save typed minus read.
        row.quantity = QString::number(variant.quantity);
        row.storedQuantity = variant.quantity;
        m_rows.append(row);
    }
    m_variantsOn = !variants.isEmpty();
    m_loaded = true;
}

void ProductDraft::setVariantsOn(bool on)
{
    m_variantsOn = on;
    // A row is added only when none exists; switching off leaves m_rows and m_stored alone, and
    // every stored variant then counts as removed.
    if (on && m_rows.isEmpty())
        addRow();
}

void ProductDraft::setRowSize(int row, const QString& text)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row].size = text;
}

void ProductDraft::setRowColor(int row, const QString& text)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row].color = text;
}

void ProductDraft::setRowQuantity(int row, const QString& text)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row].quantity = text;
}

void ProductDraft::addRow()
{
    m_rows.append(VariantRow{});
}

void ProductDraft::removeRow(int row)
{
    if (row >= 0 && row < m_rows.size())
        m_rows.removeAt(row);
}

int ProductDraft::addCombinations(const QStringList& sizes, const QStringList& colors)
{
    QStringList outer = cleanList(sizes);
    QStringList inner = cleanList(colors);
    if (outer.isEmpty() && inner.isEmpty())
        return 0;
    m_variantsOn = true;
    // An empty list becomes one empty entry so the nested loops still run: sizes {S, M} with no
    // colours give rows (S, "") and (M, "").
    if (outer.isEmpty())
        outer.append(QString());
    if (inner.isEmpty())
        inner.append(QString());
    int added = 0;
    for (const QString& size : std::as_const(outer)) {
        for (const QString& color : std::as_const(inner)) {
            // Pairs already present, including rows added earlier in this same call, are skipped:
            // an existing (S, Red) with sizes {S, M} × {Red} adds only (M, Red) and returns 1.
            if (rowAt(size, color) >= 0)
                continue;
            VariantRow row;
            row.size = size;
            row.color = color;
            m_rows.append(row);
            ++added;
        }
    }
    return added;
}

bool ProductDraft::isGrid() const
{
    if (m_rows.size() < 2)
        return false;
    QSet<Pair> seen;
    for (const VariantRow& row : m_rows) {
        const Pair pair = pairOf(row);
        // A row missing a size or a colour, or a repeated pair, turns the rows back into a plain
        // list.
        if (pair.first.isEmpty() || pair.second.isEmpty() || seen.contains(pair))
            return false;
        seen.insert(pair);
    }
    return true;
}

QStringList ProductDraft::gridSizes() const
{
    QStringList sizes;
    for (const VariantRow& row : m_rows) {
        const QString size = row.size.trimmed();
        if (!sizes.contains(size))
            sizes.append(size);
    }
    return sizes;
}

QStringList ProductDraft::gridColors() const
{
    QStringList colors;
    for (const VariantRow& row : m_rows) {
        const QString color = row.color.trimmed();
        if (!colors.contains(color))
            colors.append(color);
    }
    return colors;
}

int ProductDraft::rowAt(const QString& size, const QString& color) const
{
    const Pair wanted{size.trimmed(), color.trimmed()};
    for (int i = 0; i < m_rows.size(); ++i) {
        if (pairOf(m_rows[i]) == wanted)
            return i;
    }
    return -1;
}

namespace
{

// The stored variants with no row left for them (all when `keptRows` is empty).
QList<ProductVariant> removedVariants(const QList<ProductVariant>& stored, const QList<VariantRow>& keptRows)
{
    QSet<qint64> kept;
    for (const VariantRow& row : keptRows) {
        if (row.id)
            kept.insert(*row.id);
    }
    QList<ProductVariant> removed;
    for (const ProductVariant& variant : stored) {
        // A stored variant without an id always counts as removed.
        if (!variant.id || !kept.contains(*variant.id))
            removed.append(variant);
    }
    return removed;
}

} // namespace

int ProductDraft::variantsRemoved() const
{
    // With variants off, the kept list is empty, so every stored variant counts.
    return int(removedVariants(m_stored, m_variantsOn ? m_rows : QList<VariantRow>{}).size());
}

qint64 ProductDraft::piecesRemoved() const
{
    qint64 pieces = 0;
    for (const ProductVariant& variant : removedVariants(m_stored, m_variantsOn ? m_rows : QList<VariantRow>{}))
        pieces += std::max<qint64>(variant.quantity, 0);
    return pieces;
}

qint64 ProductDraft::piecesInRow(int row) const
{
    if (row < 0 || row >= m_rows.size() || !m_rows[row].id)
        return 0;
    return std::max<qint64>(m_rows[row].storedQuantity, 0);
}

QList<DraftProblem> ProductDraft::problems() const
{
    QList<DraftProblem> found;
    if (texts.name.trimmed().isEmpty())
        found.append({DraftField::Name, -1, QStringLiteral("أدخل اسم المنتج")});
    if (!amountOf(texts.price))
        found.append({DraftField::Price, -1, QStringLiteral("سعر غير صالح")});
    if (!texts.cost.trimmed().isEmpty() && !amountOf(texts.cost))
        found.append({DraftField::Cost, -1, QStringLiteral("سعر غير صالح")});
    if (!m_variantsOn) {
        if (!quantityOf(texts.quantity))
            found.append({DraftField::Quantity, -1, QStringLiteral("كمية غير صالحة")});
        // With variants off, the rows are not checked at all, even when hidden rows hold bad text.
        return found;
    }

    bool anyUsable = false;
    QList<DraftProblem> rowProblems;
    QSet<Pair> seen;
    for (int i = 0; i < m_rows.size(); ++i) {
        const VariantRow& row = m_rows[i];
        // Blank rows are skipped, so they neither count as usable nor collide as duplicates.
        if (isBlank(row))
            continue;
        anyUsable = true;
        if (!quantityOf(row.quantity)) {
            rowProblems.append({DraftField::VariantRow, i, QStringLiteral("كمية غير صالحة")});
            // A row with a bad quantity never enters seen, so a later row with the same pair is
            // not flagged as its duplicate.
            continue;
        }
        const Pair pair = pairOf(row);
        if (seen.contains(pair))
            rowProblems.append({DraftField::VariantRow, i, QStringLiteral("هذا المقاس واللون مكرران")});
        seen.insert(pair);
    }
    if (!anyUsable)
        found.append({DraftField::Variants, -1, QStringLiteral("أضف مقاسًا أو لونًا واحدًا على الأقل")});
    // The Variants problem and row problems never appear together, because any usable row clears
    // the first.
    found.append(rowProblems);
    return found;
}

QList<ProductVariant> ProductDraft::buildVariants() const
{
    QList<ProductVariant> variants;
    if (!m_variantsOn)
        return variants;
    const std::optional<qint64> productId = m_original ? m_original->id : std::nullopt;
    for (const VariantRow& row : m_rows) {
        if (isBlank(row))
            continue;
        ProductVariant variant;
        variant.id = row.id;
        variant.productId = productId;
        variant.size = row.size.trimmed();
        variant.color = row.color.trimmed();
        variant.quantity = quantityOf(row.quantity).value_or(0);
        variants.append(variant);
    }
    return variants;
}

Product ProductDraft::buildProduct() const
{
    Product product;
    if (m_original) {
        product.id = m_original->id;
        // Id and creation time carry over from the read record; a new draft leaves them at
        // Product's defaults.
        product.createdAt = m_original->createdAt;
        product.createdAtMicros = m_original->createdAtMicros;
    }
    product.name = texts.name.trimmed();
    product.description = texts.description.trimmed();
    product.price = money::round(amountOf(texts.price).value_or(0));
    product.cost = money::round(texts.cost.trimmed().isEmpty() ? 0 : amountOf(texts.cost).value_or(0));
    product.imagePath = imagePath;
    product.category = texts.category.trimmed();
    product.barcode = texts.barcode.trimmed();
    if (m_variantsOn) {
        qint64 sum = 0;
        // With variants on, the typed product quantity is ignored; usable rows of 3 and 4 give 7.
        for (const ProductVariant& variant : buildVariants())
            sum += variant.quantity;
        product.quantity = sum;
    } else {
        product.quantity = quantityOf(texts.quantity).value_or(0);
    }
    return product;
}

qint64 ProductDraft::quantityChange() const
{
    if (!m_original)
        return 0;
    // Uses the product's own quantity text whatever the variants switch says: read 10 and typed 12
    // give +2.
    return quantityOf(texts.quantity).value_or(0) - m_original->quantity;
}

QList<VariantChange> ProductDraft::buildChanges() const
{
    QList<VariantChange> changes;
    if (m_variantsOn) {
        for (const VariantRow& row : m_rows) {
            if (isBlank(row))
                continue;
            VariantChange change;
            change.id = row.id;
            change.size = row.size.trimmed();
            change.color = row.color.trimmed();
            // A new row's change is its whole typed quantity; a read row's change is typed minus
            // storedQuantity, so read 5 and typed 3 give −2.
            change.change = quantityOf(row.quantity).value_or(0) - (row.id ? row.storedQuantity : 0);
            changes.append(change);
        }
    }
    for (const ProductVariant& variant : removedVariants(m_stored, m_variantsOn ? m_rows : QList<VariantRow>{})) {
        // Only variants with an id are listed, unlike variantsRemoved(), which counts them all.
        if (!variant.id)
            continue;
        VariantChange change;
        change.id = variant.id;
        change.size = variant.size;
        change.color = variant.color;
        change.removed = true;
        changes.append(change);
    }
    return changes;
}
