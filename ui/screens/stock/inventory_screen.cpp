/*
 * Runs the inventory page. The header shows low and sold-out count pills and the add, select and
 * label-printing actions; a search field and three tabs set m_filter. The list below builds its
 * tiles lazily from rows that the pager reads page by page from the catalogue, keyed by product
 * name and then id. buildTile gives each tile callbacks that print a label, open the product form,
 * confirm and delete, or tick the product while selecting. The counts are read apart from the
 * list, and a generation number stops an older read from overwriting a newer one. After a saved
 * form, a delete or assigned barcodes, reloadInPlace rereads the counts and the rows.
 */
#include "ui/screens/stock/inventory_screen.h"

#include "core/base/helpers.h"
#include "core/db/areas/catalogue_service.h"
#include "core/db/data_problem.h"
#include "core/settings/settings_service.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/chip.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/lazy_list.h"
#include "ui/kit/list_scaffold.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/row_focus.h"
#include "ui/kit/search_delay.h"
#include "ui/kit/search_field.h"
#include "ui/kit/section_header.h"
#include "ui/kit/states.h"
#include "ui/kit/status_pill.h"
#include "ui/kit/text_label.h"
#include "ui/screens/stock/label_dialog.h"
#include "ui/screens/stock/product_form_screen.h"

#include <QBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <functional>

namespace
{

const QString kSearchHint = QStringLiteral("ابحث باسم المنتج أو التصنيف أو الباركود...");
const QString kEditTip = QStringLiteral("تعديل");
const QString kDeleteTip = QStringLiteral("حذف");
const QString kDeleteFailed = QStringLiteral("تعذر حذف المنتج: ");
const QString kLabelTip = QStringLiteral("طباعة ملصق");
const QString kSelect = QStringLiteral("تحديد");
const QString kEndSelection = QStringLiteral("إنهاء التحديد");

// The widest a product's name stands on its tile.
constexpr int kNameWidth = 420;
// The chip row's index is an index into this array, so the chips appear in this order.
constexpr std::array<stock::Tab, 3> kTabs{stock::Tab::All, stock::Tab::Low, stock::Tab::SoldOut};
// The next page is read once a tile this close to the end is built.
constexpr int kPrefetchRows = 15;
// The side of the tile's picture box. Pictures are decoded at twice this size and then drawn
// scaled into the box.
constexpr int kPictureSize = 52;

// Text colour of a stock level in the look in force.
QColor levelColor(stock::Level level)
{
    const AppTheme& theme = Kit::theme();
    switch (level) {
    case stock::Level::SoldOut:
        return theme.soldOut();
    case stock::Level::Low:
        return theme.lowStock();
    case stock::Level::Available:
        // Available, and any value outside the three cases, falls through to the available colour.
        break;
    }
    return theme.available();
}

// The pale background under a stock level's text.
QColor levelBackground(stock::Level level)
{
    const AppTheme& theme = Kit::theme();
    switch (level) {
    case stock::Level::SoldOut:
        return theme.soldOutBackground();
    case stock::Level::Low:
        return theme.lowStockBackground();
    case stock::Level::Available:
        // Falls through to the available background, matching levelColor's fallback.
        break;
    }
    return theme.availableBackground();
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
        if (const std::optional<QString> file = helpers::productImageFile(product.imagePath)) {
            QImageReader reader(*file);
            // Turns the picture upright according to the orientation stored in the image file,
            // before it is measured and scaled.
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            if (size.isValid())
                reader.setScaledSize(size.scaled(2 * kPictureSize, 2 * kPictureSize, Qt::KeepAspectRatioByExpanding));
            m_image = reader.read();
        }
        // The image stays null when there is no file or it fails to decode. The category icon then
        // fills the box as a child widget.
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
        // With no image the child icon draws itself, so nothing is painted here.
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        painter.setClipPath(clip);
        // The image is scaled to cover the box and centred, and the rounded clip cuts what sticks
        // out. For example, 138 × 104 becomes 69 × 52, drawn from x = −8, so about 8 px is lost on
        // each side.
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
    struct Actions
    {
        std::function<void()> label;
        std::function<void()> edit;
        std::function<void()> remove;
        // Only while selecting: the check box was ticked or cleared.
        std::function<void(bool)> select;
    };

    // A null `selected` means the list is not selecting and the tile gets no check box. A value
    // gives a check box in that state.
    ProductTile(const InventoryRow& row, const QString& currency, int threshold, Actions actions,
                std::optional<bool> selected = std::nullopt, QWidget* parent = nullptr)
        : Card(parent)
        , m_texts(textsOf(row, currency, threshold))
    {
        setObjectName(QStringLiteral("productTile"));
        setPadding(12);
        setRadius(14);
        setAccessibleName(row.product.name);
        setAccessibleDescription(describe(row));

        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        contentLayout()->addLayout(line);
        if (selected)
            buildCheck(line, row.product, *selected, actions.select);
        line->addWidget(new TilePicture(row.product, this), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addLayout(buildTitleLine(row.product));
        texts->addLayout(buildFiguresLine(row));
        line->addLayout(texts, 1);
        line->addWidget(buildQuantityBox(), 0, Qt::AlignVCenter);
        buildButtons(line, row.product, actions);
    }

    IconButton* labelButton() const { return m_label; }
    IconButton* editButton() const { return m_edit; }
    IconButton* deleteButton() const { return m_remove; }

private:
    // What the tile says, worked out once for its labels and its description.
    struct Texts
    {
        stock::Level level;
        QColor color;
        QString levelText, variants, price, profit, quantity, pieces;
    };

    static Texts textsOf(const InventoryRow& row, const QString& currency, int threshold)
    {
        const Product& product = row.product;
        // The level depends on the quantity measured against the low-stock threshold in force.
        const stock::Level level = stock::tileLevel(product.quantity, threshold);
        return {level,
                levelColor(level),
                stock::levelText(level),
                QString::number(row.variantCount) + QStringLiteral(" مقاس"),
                QStringLiteral("السعر: ") + helpers::formatCurrency(product.price, currency),
                QStringLiteral("الربح: ") + helpers::formatCurrency(product.price - product.cost, currency),
                QString::number(product.quantity),
                QStringLiteral("قطعة")};
    }

    QString describe(const InventoryRow& row) const
    {
        // The spoken description follows the tile's order: the level, the category if any, the
        // sizes if any, the price, the profit if the cost is set, then the quantity with its unit,
        // joined by an Arabic comma.
        QStringList description{m_texts.levelText};
        if (!row.product.category.isEmpty())
            description << row.product.category;
        if (row.variantCount > 0)
            description << m_texts.variants;
        description << m_texts.price;
        if (row.product.cost > 0)
            description << m_texts.profit;
        description << m_texts.quantity + QLatin1Char(' ') + m_texts.pieces;
        return description.join(QStringLiteral("، "));
    }

    void buildCheck(QHBoxLayout* line, const Product& product, bool selected, const std::function<void(bool)>& select)
    {
        m_check = new CheckButton(QStringLiteral("تحديد"), this);
        m_check->setObjectName(QStringLiteral("selectCheck"));
        // The check is set before toggled is connected, so the starting state does not call
        // `select`.
        m_check->setChecked(selected);
        m_check->setAccessibleName(product.name);
        connect(m_check, &QAbstractButton::toggled, this, select);
        line->addWidget(m_check, 0, Qt::AlignVCenter);
    }

    // The whole name when it fits, a long one cut with an ellipsis; the level
    // pill follows it on the line.
    QHBoxLayout* buildTitleLine(const Product& product)
    {
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        auto* name = new TextLabel(product.name, TextStyle::TitleMedium, TextColor::Role::TextPrimary, this);
        name->setObjectName(QStringLiteral("productName"));
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The name is cut to kNameWidth pixels in the label's own font, while the accessible name
        // keeps the whole of it.
        name->setText(QFontMetrics(name->font()).elidedText(product.name, Qt::ElideRight, kNameWidth));
        name->setAccessibleName(product.name);
        top->addWidget(name, 0);
        auto* pill = new StatusPill(m_texts.levelText, m_texts.color, this);
        pill->setObjectName(QStringLiteral("levelPill"));
        pill->setBackgroundColor(levelBackground(m_texts.level));
        pill->setDense(true);
        pill->setBold(true);
        pill->setAccessibleName(m_texts.levelText);
        top->addWidget(pill);
        top->addStretch(1);
        return top;
    }

    // Category, sizes, price and profit.
    QHBoxLayout* buildFiguresLine(const InventoryRow& row)
    {
        const Product& product = row.product;
        auto* second = new QHBoxLayout;
        second->setSpacing(10);
        if (!product.category.isEmpty()) {
            auto* category =
                new TextLabel(product.category, TextStyle::BodySmall, TextColor::Role::TextSecondary, this);
            category->setObjectName(QStringLiteral("productCategory"));
            second->addWidget(category);
        }
        if (row.variantCount > 0) {
            auto* badge = new StatusPill(m_texts.variants, Kit::theme().info(), this);
            badge->setObjectName(QStringLiteral("variantBadge"));
            badge->setDense(true);
            badge->setAccessibleName(m_texts.variants);
            second->addWidget(badge);
        }
        auto* priceLabel = new TextLabel(m_texts.price, TextStyle::BodySmall, TextColor::Role::TextSecondary, this);
        priceLabel->setObjectName(QStringLiteral("productPrice"));
        second->addWidget(priceLabel);
        if (product.cost > 0) {
            auto* profitLabel = new TextLabel(m_texts.profit, TextStyle::BodySmall, TextColor::Role::Available, this);
            profitLabel->setObjectName(QStringLiteral("productProfit"));
            second->addWidget(profitLabel);
        }
        second->addStretch(1);
        return second;
    }

    // The pieces in stock on the level's pale ground.
    Card* buildQuantityBox()
    {
        // The box's border takes the same colour as its ground, so no outline shows.
        const QColor background = levelBackground(m_texts.level);
        auto* box = new Card(this);
        box->setObjectName(QStringLiteral("quantityBox"));
        box->setPadding(4);
        box->setRadius(10);
        box->setBackgroundColor(background);
        box->setBorderColor(background);
        box->setMinimumWidth(64);
        auto* count = new TextLabel(m_texts.quantity, TextStyle::TitleLarge, TextColor::fixed(m_texts.color), box);
        count->setObjectName(QStringLiteral("quantityText"));
        count->setAlignment(Qt::AlignCenter);
        // Cairo's line is far taller than its digits: the box keeps to the tile.
        count->setFixedHeight(count->fontMetrics().ascent());
        box->contentLayout()->setSpacing(0);
        box->contentLayout()->addWidget(count);
        auto* unit = new TextLabel(m_texts.pieces, TextStyle::BodySmall, TextColor::fixed(m_texts.color), box);
        unit->setAlignment(Qt::AlignCenter);
        // The unit label is held to its font's ascent for the same reason as the count.
        unit->setFixedHeight(unit->fontMetrics().ascent());
        box->contentLayout()->addWidget(unit);
        return box;
    }

    IconButton* buildButton(QHBoxLayout* line, const char* icon, const char* name, const QString& tip,
                            const QColor& color, const QString& productName, const std::function<void()>& action)
    {
        auto* button = new IconButton(QLatin1String(icon), tip, this);
        button->setObjectName(QLatin1String(name));
        button->setColor(color);
        // The product's name follows the tip, so each tile's buttons can be told apart by a screen
        // reader.
        button->setAccessibleDescription(tip + QLatin1Char(' ') + productName);
        connect(button, &QAbstractButton::clicked, this, action);
        line->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    }

    void buildButtons(QHBoxLayout* line, const Product& product, const Actions& actions)
    {
        const AppTheme& theme = Kit::theme();
        m_label = buildButton(line, "label", "labelButton", kLabelTip, theme.highlight(), product.name, actions.label);
        m_edit = buildButton(line, "edit", "editButton", kEditTip, theme.highlight(), product.name, actions.edit);
        m_remove =
            buildButton(line, "delete", "deleteButton", kDeleteTip, theme.danger(), product.name, actions.remove);
    }

    Texts m_texts;
    CheckButton* m_check = nullptr;
    IconButton* m_label = nullptr;
    IconButton* m_edit = nullptr;
    IconButton* m_remove = nullptr;
};

} // namespace

InventoryScreen::InventoryScreen(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_pager(
          this, kPageSize, kPrefetchRows,
          [](const InventoryRow& row) {
              // Pages are ordered and resumed by name, with the id breaking ties. A product
              // without an id counts as 0.
              return ProductPageKey{row.product.name, row.product.id.value_or(0)};
          },
          [this](std::optional<ProductPageKey> after, int limit) {
              // m_filter is read when each page is fetched, so changing it and then reloading
              // reads with the new filter.
              return m_context.catalogue.getInventoryPage(m_filter, after, limit);
          })
{
    setObjectName(QStringLiteral("inventory_screen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("page", true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(buildHeader());
    layout->addWidget(buildFilters());
    layout->addWidget(buildList(), 1);

    // The header's pills take the level colours of the look.
    Kit::onThemeChanged(this, [this] { showCounts(); });

    // Sets the select button's text and hides the print button before anything is read.
    showSelection();
    m_scaffold->refresh();
    // Reads the counts and the first page. The returned task is not awaited.
    loadProducts();
}

InventoryScreen::~InventoryScreen() = default;

QWidget* InventoryScreen::buildHeader()
{
    auto* header = new SectionHeader(QStringLiteral("المخزون"), QStringLiteral("إدارة المنتجات والكميات"), this);
    header->setObjectName(QStringLiteral("inventoryHeader"));
    // The pills start hidden with no text; showCounts fills and shows them once counts are read.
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
    m_printLabels = new KitButton(QString(), QStringLiteral("print"), KitButton::Variant::Filled, header);
    m_printLabels->setObjectName(QStringLiteral("printLabelsButton"));
    connect(m_printLabels, &QAbstractButton::clicked, this, [this] {
        // Guards the empty case, although showSelection already disables the button while nothing
        // is chosen.
        if (!m_selection.isEmpty())
            printLabels(m_selection);
    });
    header->addAction(m_printLabels);
    return header;
}

QWidget* InventoryScreen::buildFilters()
{
    auto* filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("inventoryFilters"));
    auto* filtersRow = new QHBoxLayout(filters);
    filtersRow->setContentsMargins(0, 0, 0, 0);
    filtersRow->setSpacing(12);
    m_search = new SearchField(kSearchHint, filters);
    m_search->setObjectName(QStringLiteral("inventorySearch"));
    m_search->lineEdit()->setAccessibleName(kSearchHint);
    m_search->lineEdit()->setMaxLength(200);
    filtersRow->addWidget(m_search, 1);
    m_tabs = new ChipRow(filters);
    m_tabs->setObjectName(QStringLiteral("inventoryTabs"));
    m_tabs->setScrollable(false);
    m_tabs->setFixedHeight(56);
    QStringList labels;
    for (stock::Tab tab : kTabs)
        labels << stock::tabLabel(tab);
    // The first chip is selected at the start.
    m_tabs->setItems(labels, 0);
    // The three tabs stand on one line: the strip is as wide as they are.
    int tabsWidth = 0;
    for (int i = 0; i < m_tabs->count(); ++i) {
        m_tabs->chip(i)->setObjectName(QStringLiteral("inventoryTab"));
        m_tabs->chip(i)->setAccessibleName(m_tabs->chip(i)->text());
        // Each chip's hint width plus 16, with 8 more for the strip. For example, three 80 px
        // chips give 3 × 96 + 8 = 296.
        tabsWidth += m_tabs->chip(i)->sizeHint().width() + 16;
    }
    m_tabs->setMinimumWidth(tabsWidth + 8);
    connect(m_tabs, &ChipRow::currentIndexChanged, this, [this](int index) {
        // An index of −1 or one past the array is ignored rather than read from kTabs.
        if (index >= 0 && index < static_cast<int>(kTabs.size()))
            setTab(kTabs.at(static_cast<size_t>(index)));
    });
    filtersRow->addWidget(m_tabs, 0);
    return filters;
}

QWidget* InventoryScreen::buildList()
{
    m_list = new LazyList;
    m_list->setObjectName(QStringLiteral("inventoryList"));
    m_list->setRowHeight(kRowHeight);
    m_list->setSpacing(10);
    m_list->setFactory([this](int index) { return buildTile(index); });
    m_scaffold = new ListScaffold(m_list, QStringLiteral("inventory_2"), QStringLiteral("لا توجد منتجات"), this);
    m_scaffold->emptyState()->setObjectName(QStringLiteral("inventoryEmpty"));
    m_scaffold->setFirstStep(ProductFormScreen::firstProductStep([this] { openForm(std::nullopt); }),
                             [this] { return m_filter == InventoryFilter{}; });
    m_scaffold->setSearch(m_search, this);
    connect(m_scaffold->search(), &SearchDelay::edited, this, [this](const QString& text) {
        // The search reaches here only after SearchDelay's pause; each delayed edit rereads the
        // list from its first page.
        m_filter.search = text;
        m_pager.reload();
    });
    // After the tabs, Tab walks the check box and buttons of each tile in turn.
    m_scaffold->rowFocus()->setTabEntry(m_tabs->chip(m_tabs->count() - 1));
    // A retry or a restored file reads the header's counts with the list.
    m_scaffold->attach(m_pager, "reading the stock list", [this] {
        // restart gives a new generation, and the first page read with it replaces the rows from
        // offset 0.
        const quint64 generation = m_pager.restart(true);
        m_scaffold->refresh();
        m_pager.readFirstPage(generation, 0, false);
        loadCounts();
    });
    // The tiles take the level colours of the look, and the currency word and
    // the low-stock threshold in force.
    m_scaffold->follow(m_context);
    return m_scaffold;
}

ProblemState* InventoryScreen::problemState() const
{
    // The problem state is offered only while the pager's read has failed; otherwise there is
    // none.
    return m_pager.hasFailed() ? m_scaffold->problemState() : nullptr;
}

QCoro::Task<void> InventoryScreen::loadProducts()
{
    loadCounts();
    // The counts read is started but not awaited; only the list's reload is returned.
    return m_pager.reload();
}

QCoro::Task<void> InventoryScreen::loadMoreProducts()
{
    return m_pager.loadMore();
}

QCoro::Task<void> InventoryScreen::reloadInPlace()
{
    // Keeps the loaded rows in place while they are reread, which suits a change made from this
    // screen.
    loadCounts();
    auto reading = m_pager.reloadInPlace();
    co_await reading;
}

QCoro::Task<void> InventoryScreen::loadCounts()
{
    QPointer<InventoryScreen> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    // Each call takes a new generation. If calls 1 and 2 overlap and 1 ends last, it finds 2
    // stored and drops its counts.
    const quint64 generation = ++m_countsGeneration;
    try {
        auto counting = catalogue.getStockCounts();
        const stock::Counts counts = co_await counting;
        if (!self || generation != m_countsGeneration)
            co_return;
        m_counts = counts;
        // Until one read succeeds, the pills stay hidden whatever the counts hold.
        m_countsRead = true;
        showCounts();
    } catch (const std::exception& e) {
        // The list says what went wrong when its own read fails too; the pills
        // stay as they were.
        failures::logFailure(e, "counting low and sold-out products");
    }
}

void InventoryScreen::showCounts()
{
    const AppTheme& theme = Kit::theme();
    m_lowPill->setText(QString::number(m_counts.low) + QStringLiteral(" منخفض"));
    m_lowPill->setAccessibleName(m_lowPill->text());
    m_lowPill->setColor(theme.lowStock());
    m_lowPill->setBackgroundColor(theme.lowStockBackground());
    // A zero count hides its pill, as does a count not yet read.
    m_lowPill->setVisible(m_countsRead && m_counts.low > 0);
    m_soldOutPill->setText(QString::number(m_counts.soldOut) + QStringLiteral(" نفد"));
    m_soldOutPill->setAccessibleName(m_soldOutPill->text());
    m_soldOutPill->setColor(theme.soldOut());
    m_soldOutPill->setBackgroundColor(theme.soldOutBackground());
    m_soldOutPill->setVisible(m_countsRead && m_counts.soldOut > 0);
}

void InventoryScreen::setTab(stock::Tab tab)
{
    // The tab's place in kTabs becomes the chip index.
    const int index = static_cast<int>(std::find(kTabs.begin(), kTabs.end(), tab) - kTabs.begin());
    if (m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index);
    // The chip is synced before this check, but choosing the tab already in force reads nothing.
    if (tab == m_filter.tab)
        return;
    m_filter.tab = tab;
    // The tab takes the text typed so far, even while the pause has not ended.
    m_scaffold->search()->takeNow();
    m_filter.search = m_scaffold->search()->text();
    m_pager.reload();
}

QWidget* InventoryScreen::buildTile(int index)
{
    // An index outside the pager's rows gives no tile.
    if (index < 0 || index >= m_pager.rows().size())
        return nullptr;
    // The row is copied, and each callback keeps its own copy of the product, since the pager's
    // rows may change before a button is pressed.
    const InventoryRow row = m_pager.rows().at(index);
    ProductTile::Actions actions;
    actions.label = [this, product = row.product] { printLabels({product}); };
    actions.edit = [this, product = row.product] { openForm(product); };
    actions.remove = [this, product = row.product] { deleteProduct(product); };
    actions.select = [this, product = row.product](bool on) { setSelected(product, on); };
    std::optional<bool> selected;
    if (m_selecting) {
        // The selection is matched by id, so a reread product comes back ticked.
        selected = std::any_of(m_selection.cbegin(), m_selection.cend(),
                               [&](const Product& p) { return p.id == row.product.id; });
    }
    // The currency and the low-stock threshold are read for each tile, so tiles built after a
    // settings change use the new values.
    return new ProductTile(row, m_context.settings.get(settings::kCurrency),
                           m_context.settings.get(settings::kLowStockThreshold), actions, selected);
}

QCoro::Task<void> InventoryScreen::openForm(std::optional<Product> product)
{
    // Only one product form is open at a time; a second tap while one is open does nothing.
    if (m_formOpen)
        co_return;
    QPointer<InventoryScreen> self(this);
    m_formOpen = true;
    auto pushed = PageStack::push(this, new ProductFormScreen(m_context, product));
    const std::optional<bool> result = co_await pushed;
    // If the screen went while the form was open, it returns without touching any member.
    if (!self)
        co_return;
    m_formOpen = false;
    // Only an explicit true reloads the list; false or no result leaves it as it is.
    if (result != std::optional<bool>(true))
        co_return;
    auto reloading = reloadInPlace();
    co_await reloading;
}

QCoro::Task<void> InventoryScreen::deleteProduct(Product product)
{
    // A product with no id cannot be deleted, so nothing is asked.
    if (!product.id)
        co_return;
    QPointer<InventoryScreen> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    QString question = QStringLiteral("هل أنت متأكد من حذف \"") + product.name + QStringLiteral("\"؟");
    try {
        // Whether the product has sales is read before asking. A failure here ends with the
        // delete-failed message and no question.
        auto asking = catalogue.productHasSales(*product.id);
        const bool sold = co_await asking;
        if (!self)
            co_return;
        // Its sale lines keep their own name and figures.
        if (sold)
            question += QLatin1Char('\n') + QStringLiteral("مبيعاته السابقة تبقى في السجل والتقارير.");
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "checking a product's sales");
        if (self)
            showMessage(this, kDeleteFailed + reason);
        co_return;
    }
    auto asked = confirm(this, QStringLiteral("حذف المنتج"), question, kDeleteTip);
    const bool yes = co_await asked;
    // Both a closed screen and a refusal stop here, before anything is deleted.
    if (!self || !yes)
        co_return;
    try {
        auto deleting = catalogue.deleteProduct(*product.id);
        co_await deleting;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "deleting a product");
        if (self)
            showMessage(this, kDeleteFailed + reason);
        co_return;
    }
    // The screen may have closed during the delete; the product is gone either way, but the list
    // is reread only if the screen is still there.
    if (!self)
        co_return;
    auto reloading = reloadInPlace();
    co_await reloading;
}

void InventoryScreen::setSelecting(bool selecting)
{
    if (selecting == m_selecting)
        return;
    m_selecting = selecting;
    // The selection is emptied both when selecting starts and when it ends.
    m_selection.clear();
    showSelection();
    // The tiles take or drop their check boxes.
    m_list->reload();
}

void InventoryScreen::setSelected(const Product& product, bool selected)
{
    // Ticks are ignored outside selecting and for products without an id.
    if (!m_selecting || !product.id)
        return;
    const auto same = [&](const Product& p) { return p.id == product.id; };
    const bool present = std::any_of(m_selection.cbegin(), m_selection.cend(), same);
    // A product is added only if absent and removed only if present, so it is never listed twice.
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
    // The button shows how many products are chosen; it is shown only while selecting, and enabled
    // only when the count is above zero.
    m_printLabels->setText(QStringLiteral("طباعة الملصقات (%1)").arg(m_selection.size()));
    m_printLabels->setAccessibleName(m_printLabels->text());
    m_printLabels->setVisible(m_selecting);
    m_printLabels->setEnabled(!m_selection.isEmpty());
}

QCoro::Task<void> InventoryScreen::printLabels(QList<Product> products)
{
    // A second dialog is not opened while one is up. A single tile's label button passes a list of
    // one product.
    if (m_labelsOpen || products.isEmpty())
        co_return;
    QPointer<InventoryScreen> self(this);
    m_labelsOpen = true;
    auto opening = LabelDialog::open(m_context, this, products);
    const LabelDialog::Outcome outcome = co_await opening;
    if (!self)
        co_return;
    // The flag is reset only after the self check, because a closed screen has no flag left to
    // reset.
    m_labelsOpen = false;
    // A print made from the selection ends selecting, which also clears the list.
    if (outcome.printed && m_selecting)
        setSelecting(false);
    // Newly assigned barcodes change the products, so the rows are reread in place.
    if (outcome.barcodesAssigned) {
        auto reloading = reloadInPlace();
        co_await reloading;
    }
}
