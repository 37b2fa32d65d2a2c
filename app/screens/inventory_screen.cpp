/*
 * Shows the stock list: one tile per product, read a page at a time and filtered by search text
 * and a stock tab. Header pills count the low and sold-out products. m_pager holds the rows and
 * calls back into showFirstPage, the list's count and the problem state. buildTile makes each tile
 * as the LazyList needs it and tells the pager how far the user has come, while the counts are
 * read on their own. A save, a deletion or barcodes given by the label dialog read the shown rows
 * again in place.
 */
#include "screens/inventory_screen.h"

#include "screens/failure_reason.h"
#include "screens/label_dialog.h"
#include "screens/product_form_screen.h"
#include "services/data_problem.h"
#include "services/database_service.h"
#include "services/settings_service.h"
#include "utils/helpers.h"
#include "widgets/kit/buttons.h"
#include "widgets/kit/card.h"
#include "widgets/kit/chip.h"
#include "widgets/kit/confirm_dialog.h"
#include "widgets/kit/icon_button.h"
#include "widgets/kit/icon_view.h"
#include "widgets/kit/kit_style.h"
#include "widgets/kit/lazy_list.h"
#include "widgets/kit/message_bar.h"
#include "widgets/kit/problem_state.h"
#include "widgets/kit/search_field.h"
#include "widgets/kit/section_header.h"
#include "widgets/kit/states.h"
#include "widgets/kit/status_pill.h"
#include "widgets/kit/text_label.h"
#include "widgets/page_stack.h"

#include <QBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <array>
#include <functional>

namespace
{

// The texts of the screen; the delete failure text is followed by the reason reasonInArabic gives.
const QString kSearchHint = QStringLiteral("ابحث باسم المنتج أو التصنيف أو الباركود...");
const QString kEditTip = QStringLiteral("تعديل");
const QString kDeleteTip = QStringLiteral("حذف");
const QString kDeleteFailed = QStringLiteral("تعذر حذف المنتج: ");
const QString kLabelTip = QStringLiteral("طباعة ملصق");
const QString kSelect = QStringLiteral("تحديد");
const QString kEndSelection = QStringLiteral("إنهاء التحديد");

// The widest a product's name stands on its tile.
constexpr int kNameWidth = 420;
// The tabs in chip order: chip index i stands for kTabs[i], and setTab finds a tab's index again
// with std::find.
constexpr std::array<stock::Tab, 3> kTabs{stock::Tab::All, stock::Tab::Low, stock::Tab::SoldOut};
// The next page is read once a tile this close to the end is built.
constexpr int kPrefetchRows = 15;
// A reload after a save or a deletion reads the rows shown again, up to this many.
constexpr int kReloadCap = 10 * InventoryScreen::kPageSize;
// The side of the picture box in pixels; pictures are decoded at twice this side, so drawing
// scales them down.
constexpr int kPictureSize = 52;

// Text colour of a stock level in the look in force.
QColor levelColor(stock::Level level)
{
    // Available breaks out of the switch to the return below, which also covers any value outside
    // the three levels.
    const AppTheme& theme = Kit::theme();
    switch (level) {
    case stock::Level::SoldOut:
        return theme.soldOut();
    case stock::Level::Low:
        return theme.lowStock();
    case stock::Level::Available:
        break;
    }
    return theme.available();
}

// The pale background under a stock level's text.
QColor levelBackground(stock::Level level)
{
    // The same pale pairs that showCounts gives the header pills for low and sold-out.
    const bool dark = Kit::theme().dark();
    switch (level) {
    case stock::Level::SoldOut:
        return dark ? QColor(0x3A, 0x1D, 0x1D) : QColor(0xFE, 0xEB, 0xEB);
    case stock::Level::Low:
        return dark ? QColor(0x3A, 0x2F, 0x17) : QColor(0xFE, 0xF3, 0xE2);
    case stock::Level::Available:
        break;
    }
    return dark ? QColor(0x15, 0x32, 0x26) : QColor(0xE7, 0xF8, 0xEE);
}

// The variant badge's blue.
QColor badgeBlue()
{
    return Kit::theme().dark() ? QColor(0x60, 0xA5, 0xFA) : QColor(0x25, 0x63, 0xEB);
}

// The 52 × 52 picture box: the product's picture cut to rounded corners, or
// the category's icon in the selling purple on a pale tile.
class TilePicture : public QWidget
{
public:
    TilePicture(const Product& product, QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(kPictureSize, kPictureSize);
        // When productImageFile gives a file, it is decoded once here; setAutoTransform applies
        // the orientation stored in the image.
        if (const std::optional<QString> file = helpers::productImageFile(product.imagePath)) {
            QImageReader reader(*file);
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            // The size is invalid when the reader cannot tell it ahead of the read; the image is
            // then decoded at full size.
            if (size.isValid())
                reader.setScaledSize(size.scaled(2 * kPictureSize, 2 * kPictureSize, Qt::KeepAspectRatioByExpanding));
            m_image = reader.read();
        }
        // No file, or a file that fails to decode, leaves the image null, and the category's icon
        // fills the box instead.
        if (m_image.isNull()) {
            auto* icon = new IconView(helpers::categoryIcon(product.category), 26, Kit::theme().highlight(), this);
            icon->setObjectName(QStringLiteral("categoryIcon"));
            icon->setGeometry(rect());
            icon->setTile(kPictureSize, 0.12, 12);
        }
        setObjectName(QStringLiteral("productPicture"));
    }

    bool hasPicture() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Without a picture the icon child paints the box.
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        painter.setClipPath(clip);
        // The image covers the box and is centred: 208 × 104 scales to 104 × 52 and is placed at x
        // = −26, and the rounded clip cuts off the sides.
        const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

// One product of the list in one row: while products are being selected a
// check box, then picture, name and level, category, variants, price and
// profit, the quantity box, and the label, edit and delete buttons. The tile
// itself takes no taps; its check box and buttons take the keyboard.
class ProductTile : public Card
{
public:
    // The tile's callbacks, each bound by buildTile to its own copy of the product.
    struct Actions
    {
        std::function<void()> label;
        std::function<void()> edit;
        std::function<void()> remove;
        // Only while selecting: the check box was ticked or cleared.
        std::function<void(bool)> select;
    };

    // An empty `selected` means no selection is under way, and the tile gets no check box; a value
    // is the check box's first state. `threshold` decides the level through stock::tileLevel.
    ProductTile(const InventoryRow& row, const QString& currency, int threshold, Actions actions,
                std::optional<bool> selected = std::nullopt, QWidget* parent = nullptr)
        : Card(parent)
    {
        setObjectName(QStringLiteral("productTile"));
        setPadding(12);
        setRadius(14);

        const Product& product = row.product;
        const stock::Level level = stock::tileLevel(product.quantity, threshold);
        const QColor color = levelColor(level);
        const QString levelText = stock::levelText(level);
        const QString variants = QString::number(row.variantCount) + QStringLiteral(" مقاس");
        const QString price = QStringLiteral("السعر: ") + helpers::formatCurrency(product.price, currency);
        const QString profit =
            QStringLiteral("الربح: ") + helpers::formatCurrency(product.price - product.cost, currency);
        const QString quantity = QString::number(product.quantity);
        const QString pieces = QStringLiteral("قطعة");

        // The screen-reader description follows the visible parts in order: level, category,
        // variant count, price, profit and quantity. Each part is left out when it is not shown,
        // and the parts are joined with the Arabic comma.
        QStringList description{levelText};
        if (!product.category.isEmpty())
            description << product.category;
        if (row.variantCount > 0)
            description << variants;
        description << price;
        // A product with no cost gets no profit line, rather than its whole price shown as profit.
        if (product.cost > 0)
            description << profit;
        description << quantity + QLatin1Char(' ') + pieces;
        setAccessibleName(product.name);
        setAccessibleDescription(description.join(QStringLiteral("، ")));

        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        contentLayout()->addLayout(line);

        if (selected) {
            m_check = new CheckButton(QStringLiteral("تحديد"), this);
            m_check->setObjectName(QStringLiteral("selectCheck"));
            m_check->setChecked(*selected);
            m_check->setAccessibleName(product.name);
            connect(m_check, &QAbstractButton::toggled, this, actions.select);
            line->addWidget(m_check, 0, Qt::AlignVCenter);
        }

        auto* picture = new TilePicture(product, this);
        line->addWidget(picture, 0, Qt::AlignVCenter);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        line->addLayout(texts, 1);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        // The whole name when it fits, a long one cut with an ellipsis; the
        // pill follows it on the line.
        auto* name = new TextLabel(product.name, TextStyle::TitleMedium, TextColor::Role::TextPrimary, this);
        name->setObjectName(QStringLiteral("productName"));
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The label shows the name cut to kNameWidth pixels with an ellipsis, while its accessible
        // name keeps the whole name.
        name->setText(QFontMetrics(name->font()).elidedText(product.name, Qt::ElideRight, kNameWidth));
        name->setAccessibleName(product.name);
        top->addWidget(name, 0);
        auto* pill = new StatusPill(levelText, color, this);
        pill->setObjectName(QStringLiteral("levelPill"));
        pill->setBackgroundColor(levelBackground(level));
        pill->setDense(true);
        pill->setBold(true);
        pill->setAccessibleName(levelText);
        top->addWidget(pill);
        top->addStretch(1);
        texts->addLayout(top);

        auto* second = new QHBoxLayout;
        second->setSpacing(10);
        if (!product.category.isEmpty()) {
            auto* category =
                new TextLabel(product.category, TextStyle::BodySmall, TextColor::Role::TextSecondary, this);
            category->setObjectName(QStringLiteral("productCategory"));
            second->addWidget(category);
        }
        if (row.variantCount > 0) {
            auto* badge = new StatusPill(variants, badgeBlue(), this);
            badge->setObjectName(QStringLiteral("variantBadge"));
            badge->setDense(true);
            badge->setAccessibleName(variants);
            second->addWidget(badge);
        }
        auto* priceLabel = new TextLabel(price, TextStyle::BodySmall, TextColor::Role::TextSecondary, this);
        priceLabel->setObjectName(QStringLiteral("productPrice"));
        second->addWidget(priceLabel);
        if (product.cost > 0) {
            auto* profitLabel = new TextLabel(profit, TextStyle::BodySmall, TextColor::Role::Available, this);
            profitLabel->setObjectName(QStringLiteral("productProfit"));
            second->addWidget(profitLabel);
        }
        second->addStretch(1);
        texts->addLayout(second);

        auto* box = new Card(this);
        box->setObjectName(QStringLiteral("quantityBox"));
        box->setPadding(4);
        box->setRadius(10);
        // The box takes the level's pale colour for both fill and border, so no separate border
        // line shows.
        box->setBackgroundColor(levelBackground(level));
        box->setBorderColor(levelBackground(level));
        box->setMinimumWidth(64);
        auto* count = new TextLabel(quantity, TextStyle::TitleLarge, TextColor::fixed(color), box);
        count->setObjectName(QStringLiteral("quantityText"));
        count->setAlignment(Qt::AlignCenter);
        // Cairo's line is far taller than its digits: the box keeps to the tile.
        count->setFixedHeight(count->fontMetrics().ascent());
        box->contentLayout()->setSpacing(0);
        box->contentLayout()->addWidget(count);
        auto* unit = new TextLabel(pieces, TextStyle::BodySmall, TextColor::fixed(color), box);
        unit->setAlignment(Qt::AlignCenter);
        unit->setFixedHeight(unit->fontMetrics().ascent());
        box->contentLayout()->addWidget(unit);
        line->addWidget(box, 0, Qt::AlignVCenter);

        // The three buttons end the line, in the order focusOrder hands them to Tab.
        m_label = new IconButton(QStringLiteral("label"), kLabelTip, this);
        m_label->setObjectName(QStringLiteral("labelButton"));
        m_label->setColor(Kit::theme().highlight());
        m_label->setAccessibleDescription(kLabelTip + QLatin1Char(' ') + product.name);
        connect(m_label, &QAbstractButton::clicked, this, actions.label);
        line->addWidget(m_label, 0, Qt::AlignVCenter);
        m_edit = new IconButton(QStringLiteral("edit"), kEditTip, this);
        m_edit->setObjectName(QStringLiteral("editButton"));
        m_edit->setColor(Kit::theme().highlight());
        m_edit->setAccessibleDescription(kEditTip + QLatin1Char(' ') + product.name);
        connect(m_edit, &QAbstractButton::clicked, this, actions.edit);
        line->addWidget(m_edit, 0, Qt::AlignVCenter);
        m_remove = new IconButton(QStringLiteral("delete"), kDeleteTip, this);
        m_remove->setObjectName(QStringLiteral("deleteButton"));
        m_remove->setColor(Kit::theme().danger());
        m_remove->setAccessibleDescription(kDeleteTip + QLatin1Char(' ') + product.name);
        connect(m_remove, &QAbstractButton::clicked, this, actions.remove);
        line->addWidget(m_remove, 0, Qt::AlignVCenter);
    }

    IconButton* labelButton() const { return m_label; }
    IconButton* editButton() const { return m_edit; }
    IconButton* deleteButton() const { return m_remove; }
    // What Tab walks on the tile, in reading order.
    QList<QWidget*> focusOrder() const
    {
        QList<QWidget*> order;
        if (m_check)
            order << m_check;
        order << m_label << m_edit << m_remove;
        return order;
    }

private:
    CheckButton* m_check = nullptr;
    IconButton* m_label = nullptr;
    IconButton* m_edit = nullptr;
    IconButton* m_remove = nullptr;
};

// Walks up from a widget to the tile holding it; gives null for a widget in no tile, such as the
// search field or a tab.
ProductTile* tileContaining(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* tile = dynamic_cast<ProductTile*>(w))
            return tile;
    }
    return nullptr;
}

// One page of the list with the variant counts of its products.
QCoro::Task<QList<InventoryRow>> readPage(DatabaseService* db, InventoryFilter filter,
                                          std::optional<ProductPageKey> after, int limit)
{
    // A page is read first, then the variant counts of its products in one more read; an empty
    // page, or one without stored ids, skips that second read.
    auto reading = db->getInventoryPage(filter, after, limit);
    const QList<Product> products = co_await reading;
    QList<qint64> ids;
    for (const Product& product : products) {
        if (product.id)
            ids << *product.id;
    }
    QHash<qint64, qint64> counts;
    if (!ids.isEmpty()) {
        auto counting = db->getVariantCountsFor(ids);
        counts = co_await counting;
    }
    QList<InventoryRow> rows;
    rows.reserve(products.size());
    for (const Product& product : products)
        rows.append({product, product.id ? counts.value(*product.id, 0) : 0});
    co_return rows;
}

} // namespace

// The pager keys each row by name and id and reads the next page after the last row's key; a row
// without an id keys with 0. The reader copies m_filter when a read starts, so each read runs with
// the search and tab in force at that moment. The callbacks use m_list and m_problemState, which
// the body below creates; loadProducts, the first read this constructor starts, comes only at its
// end.
InventoryScreen::InventoryScreen(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_pager(
          this, kPageSize, kPrefetchRows,
          [](const InventoryRow& row) {
              return ProductPageKey{row.product.name, row.product.id.value_or(0)};
          },
          [this](std::optional<ProductPageKey> after, int limit) {
              return readPage(&m_context.db, m_filter, after, limit);
          },
          {.firstPage = [this](bool keepScroll) { showFirstPage(keepScroll); },
           .appended = [this] { m_list->setCount(static_cast<int>(m_pager.rows().size())); },
           .failed =
               [this](const std::exception& e) {
                   // A failed first read logs the detail and shows the problem state with the
                   // class of the failure.
                   screens::logFailure(e, "reading the stock list");
                   m_problemState->setProblem(classifyDataProblem(e));
                   rebuild();
               },
           // The tiles already shown stay; the next scroll near the end tries again.
           .moreFailed = [](const std::exception& e) { screens::logFailure(e, "reading more of the stock list"); }})
{
    setObjectName(QStringLiteral("inventory_screen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("page", true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* header = new SectionHeader(QStringLiteral("المخزون"), QStringLiteral("إدارة المنتجات والكميات"), this);
    header->setObjectName(QStringLiteral("inventoryHeader"));
    // Both pills stay hidden until showCounts has counts to show.
    m_lowPill = new StatusPill(QString(), QColor(), header);
    m_lowPill->setObjectName(QStringLiteral("lowPill"));
    m_lowPill->setIconName(QStringLiteral("warning"));
    m_lowPill->setBold(true);
    m_lowPill->hide();
    header->addLeading(m_lowPill);
    m_soldOutPill = new StatusPill(QString(), QColor(), header);
    m_soldOutPill->setObjectName(QStringLiteral("soldOutPill"));
    m_soldOutPill->setIconName(QStringLiteral("error"));
    m_soldOutPill->setBold(true);
    m_soldOutPill->hide();
    header->addLeading(m_soldOutPill);
    m_add = new KitButton(QStringLiteral("إضافة منتج"), QStringLiteral("add"), KitButton::Variant::Filled, header);
    m_add->setObjectName(QStringLiteral("addProductButton"));
    m_add->setAccessibleName(m_add->text());
    connect(m_add, &QAbstractButton::clicked, this, [this] { openForm(std::nullopt); });
    header->addAction(m_add);
    m_select = new KitButton(kSelect, QStringLiteral("check_box"), KitButton::Variant::Outlined, header);
    m_select->setObjectName(QStringLiteral("selectProductsButton"));
    m_select->setAccessibleName(kSelect);
    connect(m_select, &QAbstractButton::clicked, this, [this] { setSelecting(!m_selecting); });
    header->addAction(m_select);
    // showSelection sets this button's text and shows it only in selection mode.
    m_printLabels = new KitButton(QString(), QStringLiteral("print"), KitButton::Variant::Filled, header);
    m_printLabels->setObjectName(QStringLiteral("printLabelsButton"));
    connect(m_printLabels, &QAbstractButton::clicked, this, [this] {
        // The button is disabled on an empty selection, and a click is ignored then as well.
        if (!m_selection.isEmpty())
            printLabels(m_selection);
    });
    header->addAction(m_printLabels);
    layout->addWidget(header);

    auto* filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("inventoryFilters"));
    auto* filtersRow = new QHBoxLayout(filters);
    filtersRow->setContentsMargins(0, 0, 0, 0);
    filtersRow->setSpacing(12);
    m_search = new SearchField(kSearchHint, filters);
    m_search->setObjectName(QStringLiteral("inventorySearch"));
    m_search->setToolTip(kSearchHint + QStringLiteral(" (Ctrl+F / F3)"));
    m_search->lineEdit()->setAccessibleName(kSearchHint);
    m_search->lineEdit()->setToolTip(m_search->toolTip());
    m_search->lineEdit()->setMaxLength(200);
    filtersRow->addWidget(m_search, 1);
    m_tabs = new ChipRow(filters);
    m_tabs->setObjectName(QStringLiteral("inventoryTabs"));
    m_tabs->setScrollable(false);
    m_tabs->setFixedHeight(56);
    QStringList labels;
    for (stock::Tab tab : kTabs)
        labels << stock::tabLabel(tab);
    m_tabs->setItems(labels, 0);
    // The three tabs stand on one line: the strip is as wide as they are.
    int tabsWidth = 0;
    for (int i = 0; i < m_tabs->count(); ++i) {
        m_tabs->chip(i)->setObjectName(QStringLiteral("inventoryTab"));
        m_tabs->chip(i)->setAccessibleName(m_tabs->chip(i)->text());
        tabsWidth += m_tabs->chip(i)->sizeHint().width() + 16;
    }
    m_tabs->setMinimumWidth(tabsWidth + 8);
    connect(m_tabs, &ChipRow::currentIndexChanged, this, [this](int index) {
        // Any index outside the three tabs, such as −1 for none, is ignored.
        if (index >= 0 && index < static_cast<int>(kTabs.size()))
            setTab(kTabs.at(static_cast<size_t>(index)));
    });
    filtersRow->addWidget(m_tabs, 0);
    layout->addWidget(filters);

    // Each keystroke restarts the single-shot timer, so the search runs kSearchDelayMs after the
    // last key; clearing the field or pressing Enter runs it at once.
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(kSearchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &InventoryScreen::onSearchEdited);
    connect(m_search, &TextField::textChanged, m_searchTimer, qOverload<>(&QTimer::start));
    connect(m_search, &TextField::cleared, this, [this] {
        m_searchTimer->stop();
        onSearchEdited();
    });
    connect(m_search, &TextField::returnPressed, this, [this] {
        m_searchTimer->stop();
        onSearchEdited();
    });

    // The body stacks the four states, and rebuild picks which one is shown.
    m_body = new QStackedWidget(this);
    m_loadingState = new LoadingState(m_body);
    m_emptyState = new EmptyState(QStringLiteral("inventory_2"), QStringLiteral("لا توجد منتجات"), QString(), m_body);
    m_emptyState->setObjectName(QStringLiteral("inventoryEmpty"));
    m_list = new LazyList(m_body);
    m_list->setObjectName(QStringLiteral("inventoryList"));
    m_list->setRowHeight(kRowHeight);
    m_list->setSpacing(10);
    // The tiles' buttons take focus, not the list around them.
    m_list->setFocusPolicy(Qt::NoFocus);
    // The LazyList asks buildTile for each row as that row is built while scrolling.
    m_list->setFactory([this](int index) { return buildTile(index); });
    // Starts with the general problem; a failed read sets the class it found.
    m_problemState = new ProblemState(DataProblem::Other, m_body);
    m_body->addWidget(m_loadingState);
    m_body->addWidget(m_emptyState);
    m_body->addWidget(m_list);
    m_body->addWidget(m_problemState);
    layout->addWidget(m_body, 1);
    connect(m_problemState, &ProblemState::retryRequested, this, [this] {
        // The pager is restarted and rebuild shows its state before the first page and the counts
        // are read again.
        const quint64 generation = m_pager.restart(true);
        rebuild();
        m_pager.readFirstPage(generation, 0, false);
        loadCounts();
    });

    // Both keys work only while focus is within this screen, so other screens keep them.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { focusSearch(); });
    }

    // The tiles take the level colours of the look, and the currency word and
    // the low-stock threshold in force.
    Kit::onThemeChanged(this, [this] {
        showCounts();
        m_list->reload();
    });
    // A changed setting reloads the list, so the tiles are built again with the currency and
    // threshold now set.
    connect(&m_context.settings, &SettingsService::changed, this, [this] { m_list->reload(); });
    // A restored file holds another catalogue: read it from its start.
    connect(&m_context.db, &DatabaseService::restored, this, [this] { loadProducts(); });

    // Button texts come first, then the loading state, then the reads.
    showSelection();
    rebuild();
    loadProducts();
}

InventoryScreen::~InventoryScreen() = default;

void InventoryScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A screen coming into view puts the caret in the search field.
    focusSearch();
}

void InventoryScreen::focusSearch()
{
    // Does nothing while the screen is hidden.
    if (!isVisible())
        return;
    m_search->setFocus();
    // Selecting the text lets the next search typed replace the last one.
    m_search->lineEdit()->selectAll();
}

QCoro::Task<void> InventoryScreen::loadProducts()
{
    // The counts are read on their own; only the pager's reload is handed back to be awaited.
    loadCounts();
    return m_pager.reload();
}

QCoro::Task<void> InventoryScreen::loadMoreProducts()
{
    return m_pager.loadMore();
}

QCoro::Task<void> InventoryScreen::reloadInPlace()
{
    loadCounts();
    // Reads as many rows as are shown, at least one page and at most kReloadCap, so the list comes
    // back near the length the user had scrolled to. With fewer rows than a page it reads one
    // page; with more than ten pages it stops at ten.
    const int limit = qBound(kPageSize, static_cast<int>(m_pager.rows().size()), kReloadCap);
    auto reading = m_pager.reload(limit, true);
    co_await reading;
}

QCoro::Task<void> InventoryScreen::loadCounts()
{
    QPointer<InventoryScreen> self(this);
    DatabaseService& db = m_context.db;
    // Each call takes a new generation, and a read that ends after a newer one started is dropped,
    // so older counts never overwrite newer ones. Nothing is touched once the screen is gone.
    const quint64 generation = ++m_countsGeneration;
    try {
        auto counting = db.getStockCounts();
        const stock::Counts counts = co_await counting;
        if (!self || generation != m_countsGeneration)
            co_return;
        m_counts = counts;
        // The pills stay hidden until one read has succeeded, even for counts of 0.
        m_countsRead = true;
        showCounts();
    } catch (const std::exception& e) {
        // The list says what went wrong when its own read fails too; the pills
        // stay as they were.
        screens::logFailure(e, "counting low and sold-out products");
    }
}

void InventoryScreen::showCounts()
{
    // Also called on a change of look, to recolour the pills.
    const AppTheme& theme = Kit::theme();
    const bool dark = theme.dark();
    m_lowPill->setText(QString::number(m_counts.low) + QStringLiteral(" منخفض"));
    m_lowPill->setAccessibleName(m_lowPill->text());
    m_lowPill->setColor(theme.lowStock());
    m_lowPill->setBackgroundColor(dark ? QColor(0x3A, 0x2F, 0x17) : QColor(0xFE, 0xF3, 0xE2));
    // A pill shows only once counts are read and its count is above 0.
    m_lowPill->setVisible(m_countsRead && m_counts.low > 0);
    m_soldOutPill->setText(QString::number(m_counts.soldOut) + QStringLiteral(" نفد"));
    m_soldOutPill->setAccessibleName(m_soldOutPill->text());
    m_soldOutPill->setColor(theme.soldOut());
    m_soldOutPill->setBackgroundColor(dark ? QColor(0x3A, 0x1D, 0x1D) : QColor(0xFE, 0xEB, 0xEB));
    m_soldOutPill->setVisible(m_countsRead && m_counts.soldOut > 0);
}

void InventoryScreen::showFirstPage(bool keepScroll)
{
    // The position is taken before rebuild changes the list, then restored when the pager asks to
    // keep it; otherwise the list goes back to its top.
    const int scroll = m_list->verticalScrollBar()->value();
    rebuild();
    m_list->verticalScrollBar()->setValue(keepScroll ? scroll : 0);
}

void InventoryScreen::onSearchEdited()
{
    // The text is taken as typed: a trailing space is part of the search.
    const QString text = m_search->text();
    // The same text reads nothing again, so pressing Enter or clearing after the timer has already
    // run starts no second read.
    if (text == m_filter.search)
        return;
    m_filter.search = text;
    m_pager.reload();
}

void InventoryScreen::setTab(stock::Tab tab)
{
    const int index = static_cast<int>(std::find(kTabs.begin(), kTabs.end(), tab) - kTabs.begin());
    // If setCurrentIndex reports the change back through currentIndexChanged, the nested setTab
    // updates the filter and reloads. This call then meets the equal tab below and returns, so
    // there is one reload either way.
    if (m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index);
    // Choosing the tab already in force reads nothing.
    if (tab == m_filter.tab)
        return;
    m_filter.tab = tab;
    // The tab takes the text typed so far, even while the pause has not ended.
    m_searchTimer->stop();
    m_filter.search = m_search->text();
    m_pager.reload();
}

void InventoryScreen::rebuild()
{
    const LoadView view = showLoadView(m_body, {m_problemState, m_loadingState, m_emptyState, m_list},
                                       m_pager.hasFailed(), m_pager.isLoading(), m_pager.rows().isEmpty());
    // During loading the count is left alone; otherwise it is the number of rows for the list view
    // and 0 for the empty and problem views.
    if (view != LoadView::Loading)
        m_list->setCount(view == LoadView::List ? static_cast<int>(m_pager.rows().size()) : 0);
}

QWidget* InventoryScreen::buildTile(int index)
{
    // An index past the rows, such as one asked for after the rows shrank, gives no tile.
    if (index < 0 || index >= m_pager.rows().size())
        return nullptr;
    // This is how the pager learns that a tile near the end has been built, so it can read the
    // next page.
    m_pager.rowBuilt(index);
    // The row, and then each action, takes its own copy of the product, so a tile's buttons act on
    // the product it shows even after the pager's rows change.
    const InventoryRow row = m_pager.rows().at(index);
    ProductTile::Actions actions;
    actions.label = [this, product = row.product] { printLabels({product}); };
    actions.edit = [this, product = row.product] { openForm(product); };
    actions.remove = [this, product = row.product] { deleteProduct(product); };
    actions.select = [this, product = row.product](bool on) { setSelected(product, on); };
    std::optional<bool> selected;
    // Outside selection the tile gets no check box; inside, it is ticked when a selected product
    // has the same id.
    if (m_selecting) {
        selected = std::any_of(m_selection.cbegin(), m_selection.cend(),
                               [&](const Product& p) { return p.id == row.product.id; });
    }
    // Currency and threshold are read for each tile, so a rebuilt tile shows the settings in
    // force.
    auto* tile = new ProductTile(row, m_context.settings.get(settings::kCurrency),
                                 m_context.settings.get(settings::kLowStockThreshold), actions, selected);
    // focusNextPrevChild reads this index back to move to the neighbouring tile.
    tile->setProperty("tileIndex", index);
    return tile;
}

void InventoryScreen::focusTile(int index, bool last)
{
    if (index < 0 || index >= m_list->count() || m_body->currentWidget() != m_list)
        return;
    // The row is made visible first so that its tile exists before it is looked up.
    m_list->ensureIndexVisible(index);
    if (auto* tile = dynamic_cast<ProductTile*>(m_list->itemWidget(index))) {
        const QList<QWidget*> order = tile->focusOrder();
        // Coming backwards lands on the tile's last button; going forwards lands on its first
        // control.
        if (last)
            order.last()->setFocus(Qt::BacktabFocusReason);
        else
            order.first()->setFocus(Qt::TabFocusReason);
    }
}

bool InventoryScreen::focusNextPrevChild(bool next)
{
    // The tiles are built as they scroll into view, so Qt's own chain does not
    // follow their order: after the tabs, Tab walks the check box and buttons
    // of each tile in turn.
    QWidget* focused = focusWidget();
    // From the last tab, Tab goes to the first tile built now, or to row 0 when none is built.
    const bool onLastTab = m_tabs->count() > 0 && focused == m_tabs->chip(m_tabs->count() - 1);
    if (onLastTab && next && m_body->currentWidget() == m_list && m_list->count() > 0) {
        const QList<int> built = m_list->builtIndexes();
        focusTile(built.isEmpty() ? 0 : built.first());
        return true;
    }
    ProductTile* tile = tileContaining(focused);
    if (!tile)
        return QWidget::focusNextPrevChild(next);
    const int index = tile->property("tileIndex").toInt();
    const QList<QWidget*> order = tile->focusOrder();
    // For example, Tab on the delete button of tile 3 finds no next control on the tile and goes
    // to tile 4's first control. Shift+Tab on the first control of tile 0 goes back to the last
    // tab. A focused widget inside a tile but outside its order gives −1 and moves to the
    // neighbouring tile.
    const qsizetype at = order.indexOf(focused);
    if (at >= 0 && next && at + 1 < order.size()) {
        order.at(at + 1)->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (at > 0 && !next) {
        order.at(at - 1)->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    if (next && index + 1 < m_list->count()) {
        focusTile(index + 1);
        return true;
    }
    if (!next && index > 0) {
        focusTile(index - 1, true);
        return true;
    }
    if (!next && index == 0 && m_tabs->count() > 0) {
        m_tabs->chip(m_tabs->count() - 1)->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    // Tab past the last tile, or focus on a tile not in the list, goes on through Qt's own chain.
    return QWidget::focusNextPrevChild(next);
}

QCoro::Task<void> InventoryScreen::openForm(std::optional<Product> product)
{
    // A second open while a form is on the stack is ignored.
    if (m_formOpen)
        co_return;
    QPointer<InventoryScreen> self(this);
    m_formOpen = true;
    auto pushed = PageStack::push(this, new ProductFormScreen(m_context, product));
    const std::optional<bool> result = co_await pushed;
    // The screen may be gone once the form closes; then nothing of it is touched.
    if (!self)
        co_return;
    m_formOpen = false;
    // Only a save, a result of true, reloads; a cancel or a form closed without a result does not.
    if (result != std::optional<bool>(true))
        co_return;
    auto reloading = reloadInPlace();
    co_await reloading;
}

QCoro::Task<void> InventoryScreen::deleteProduct(Product product)
{
    // A product never stored has nothing to delete.
    if (!product.id)
        co_return;
    QPointer<InventoryScreen> self(this);
    DatabaseService& db = m_context.db;
    QString question = QStringLiteral("هل أنت متأكد من حذف \"") + product.name + QStringLiteral("\"؟");
    try {
        // The code first asks whether the product was sold, to add a note to the question; a
        // failure here stops before the question is asked.
        auto asking = db.productHasSales(*product.id);
        const bool sold = co_await asking;
        if (!self)
            co_return;
        // Its sale lines keep their own name and figures.
        if (sold)
            question += QLatin1Char('\n') + QStringLiteral("مبيعاته السابقة تبقى في السجل والتقارير.");
    } catch (const std::exception& e) {
        const QString reason = screens::reasonInArabic(e, "checking a product's sales");
        if (self)
            showMessage(this, kDeleteFailed + reason);
        co_return;
    }
    auto asked = confirm(this, QStringLiteral("حذف المنتج"), question, kDeleteTip);
    const bool yes = co_await asked;
    // The screen may have gone while the question was open.
    if (!self || !yes)
        co_return;
    try {
        auto deleting = db.deleteProduct(*product.id);
        co_await deleting;
    } catch (const std::exception& e) {
        // A failed deletion shows its reason and leaves the list as it is.
        const QString reason = screens::reasonInArabic(e, "deleting a product");
        if (self)
            showMessage(this, kDeleteFailed + reason);
        co_return;
    }
    if (!self)
        co_return;
    // After a deletion the shown rows are read again in place.
    auto reloading = reloadInPlace();
    co_await reloading;
}

void InventoryScreen::setSelecting(bool selecting)
{
    if (selecting == m_selecting)
        return;
    m_selecting = selecting;
    // Entering and leaving selection mode both start from an empty selection.
    m_selection.clear();
    showSelection();
    // The tiles take or drop their check boxes.
    m_list->reload();
}

void InventoryScreen::setSelected(const Product& product, bool selected)
{
    // Ticks count only in selection mode and for stored products, and a product already selected,
    // matched by id, is not added twice.
    if (!m_selecting || !product.id)
        return;
    const auto same = [&](const Product& p) { return p.id == product.id; };
    const bool present = std::any_of(m_selection.cbegin(), m_selection.cend(), same);
    if (selected && !present)
        m_selection.append(product);
    else if (!selected && present)
        m_selection.removeIf(same);
    showSelection();
}

void InventoryScreen::showSelection()
{
    m_select->setText(m_selecting ? kEndSelection : kSelect);
    m_select->setAccessibleName(m_select->text());
    m_printLabels->setText(QStringLiteral("طباعة الملصقات (%1)").arg(m_selection.size()));
    m_printLabels->setAccessibleName(m_printLabels->text());
    m_printLabels->setVisible(m_selecting);
    m_printLabels->setEnabled(!m_selection.isEmpty());
}

QCoro::Task<void> InventoryScreen::printLabels(QList<Product> products)
{
    // Only one label dialog opens at a time, and none opens for no products.
    if (m_labelsOpen || products.isEmpty())
        co_return;
    QPointer<InventoryScreen> self(this);
    m_labelsOpen = true;
    auto opening = LabelDialog::open(m_context, this, products);
    const LabelDialog::Outcome outcome = co_await opening;
    if (!self)
        co_return;
    m_labelsOpen = false;
    // A print ends selection mode, which clears the picks.
    if (outcome.printed && m_selecting)
        setSelecting(false);
    // The shown rows are read again so that they carry the barcodes given in the dialog.
    if (outcome.barcodesAssigned) {
        auto reloading = reloadInPlace();
        co_await reloading;
    }
}
