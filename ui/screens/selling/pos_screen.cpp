/*
 * Runs the till: a paged grid of product cards, filtered by category chips and a delayed search
 * box, beside a cart whose rows are rebuilt from the Cart model after each change. A card tap, a
 * scanned barcode, or Enter on a search with a single match reads the product's variants, asks for
 * one through VariantPickerDialog when there are any, and adds the line through Cart::add, which
 * reports stock limits. Checkout pushes a CheckoutScreen over the page; only a result of true
 * clears the cart and rereads the sold products and the categories. m_away is set while a picker
 * or the checkout page is open, so shortcuts, the search's Enter and checkout do nothing then. The
 * panels stand side by side above kWideLayout and stacked below it, with the cart's width or
 * height fixed by applyLayout.
 */
#include "ui/screens/selling/pos_screen.h"

#include "core/base/helpers.h"
#include "core/db/areas/catalogue_service.h"
#include "core/db/database_service.h"
#include "core/settings/settings_service.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/card_grid.h"
#include "ui/kit/chip.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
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
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"
#include "ui/screens/selling/checkout_screen.h"
#include "ui/screens/selling/variant_picker_dialog.h"
#include "ui/screens/stock/product_form_screen.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>

#include <functional>

namespace
{

// Messages for the message bar; kAddFailed is always followed by the failure's reason, as
// handleBarcode, addOnlyMatch, onProductTap and increment build it.
const QString kOutOfStock = QStringLiteral("هذا المنتج غير متوفر حالياً");
const QString kNotEnough = QStringLiteral("لا يوجد مخزون كافٍ");
const QString kNoBarcode = QStringLiteral("لا يوجد منتج بهذا الباركود");
const QString kAddFailed = QStringLiteral("فشل الإضافة إلى السلة: ");

// The next page is read once a card this close to the end is built.
constexpr int kPrefetchCards = 12;
// The cart beside the products: this wide where the screen has room, never
// narrower than the least that keeps a line's name, quantity and total.
constexpr int kCartWidth = 380;
constexpr int kNarrowCartWidth = 320;
// The cart's fixed height when it stands under the products in the stacked layout.
constexpr int kCartHeight = 300;
// The header's title shows where the products panel has room for it beside
// the barcode box and a search box of a useful width.
constexpr int kTitledPanel = 640;
// The barcode box's fixed width, also taken off the panel in fitSearchBox to find the room left
// for the search box.
constexpr int kBarcodeWidth = 170;

// The quantity followed by the pieces word, used on the stock badge and in the card's accessible
// description.
QString piecesText(qint64 quantity)
{
    return QString::number(quantity) + QStringLiteral(" قطعة");
}

// Red when none is left, amber up to the low-stock threshold, green above it.
QColor stockColor(qint64 quantity, int threshold)
{
    const AppTheme& theme = Kit::theme();
    // Zero and negative counts both show as sold out; a count equal to the threshold is still
    // amber, e.g. with threshold 5, a quantity of 5 is amber and 6 is green.
    if (quantity <= 0)
        return theme.soldOut();
    if (quantity <= threshold)
        return theme.lowStock();
    return theme.available();
}

// Appends the shortcut in brackets for tooltips, e.g. text and "F2" give "text (F2)".
QString withKey(const QString& text, const QString& keys)
{
    return text + QStringLiteral(" (") + keys + QLatin1Char(')');
}

// A one-line label with eliding on and its height fixed to one line of its font, so a long text is
// cut rather than making the row taller.
TextLabel* elidedLabel(const QString& text, TextStyle style, TextColor color, QWidget* parent)
{
    auto* label = new TextLabel(text, style, color, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setElided(true);
    label->setFixedHeight(label->fontMetrics().height());
    return label;
}

// A product's name on one line: names of a range differ at their end
// ("… موديل 1116"), so a long one is cut in its middle.
TextLabel* nameLabel(const QString& text, QWidget* parent)
{
    TextLabel* label = elidedLabel(text, TextStyle::TitleSmall, TextColor::Role::TextPrimary, parent);
    label->setElideMode(Qt::ElideMiddle);
    return label;
}

// The picture area of a card: a pale tile in the highlight colour with the
// product's picture over it, cut to the tile's rounded corners.
class ProductPicture : public QWidget
{
public:
    // Reads the picture once, when the card is built; an image larger than 480 on either side is
    // decoded at a reduced size that still covers 480×480, e.g. 2000×1000 is read as 960×480, so
    // only that much is held for each card.
    ProductPicture(const std::optional<QString>& file, QWidget* parent)
        : QWidget(parent)
    {
        if (file) {
            QImageReader reader(*file);
            // The orientation stored in the file is applied, so pictures taken turned stand
            // upright.
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            if (size.isValid() && (size.width() > 480 || size.height() > 480))
                reader.setScaledSize(size.scaled(480, 480, Qt::KeepAspectRatioByExpanding));
            // A file that cannot be read leaves m_image null, and the paint then shows only the
            // tinted tile.
            m_image = reader.read();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        // The 12 px clip rounds both the tint and the picture to the tile's corners.
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        painter.setClipPath(clip);
        // The tint is what shows when there is no image, or through a picture's transparent parts;
        // it is a little stronger in the dark look.
        painter.fillRect(rect(), Kit::withAlpha(Kit::theme().highlight(), Kit::theme().dark() ? 0.14 : 0.08));
        if (!m_image.isNull()) {
            // The picture is scaled to cover the whole tile and centred, so its overflowing sides
            // are cut evenly by the clip; e.g. a 960×480 image in a 160×200 tile draws at 400×200
            // starting at x = -120.
            const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
            painter.drawImage(target, m_image);
        }
    }

private:
    QImage m_image;
};

// The dark veil over a sold-out product's picture.
class SoldOutVeil : public QWidget
{
public:
    explicit SoldOutVeil(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("soldOutVeil"));
        auto* layout = new QVBoxLayout(this);
        auto* text =
            new TextLabel(QStringLiteral("نفد المخزون"), TextStyle::TitleSmall, TextColor::fixed(Qt::white), this);
        text->setObjectName(QStringLiteral("soldOutText"));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Black at 140 of 255 alpha, with the same 12 px corners as the picture's clip, so the
        // veil lies exactly over the tile.
        painter.setBrush(QColor(0, 0, 0, 140));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// One product of the grid: picture or category icon, category badge, name,
// price and the stock badge; a sold-out product is veiled and cannot be
// tapped.
class ProductCard : public Card
{
public:
    ProductCard(const Product& product, const QString& currency, int threshold, std::function<void()> tap,
                QWidget* parent = nullptr)
        : Card(parent)
    {
        setObjectName(QStringLiteral("productCard"));
        setPadding(10);
        const AppTheme& theme = Kit::theme();
        // A quantity of zero or below counts as sold out: the card is not clickable, cannot take
        // focus, and its tap is never connected.
        const bool soldOut = product.quantity <= 0;
        setClickable(!soldOut);
        setFocusPolicy(soldOut ? Qt::NoFocus : Qt::StrongFocus);
        if (!soldOut)
            connect(this, &Card::clicked, this, std::move(tap));
        const QString price = helpers::formatCurrency(product.price, currency);
        setAccessibleName(product.name);
        // Screen readers hear the price, the piece count and, only when sold out, the sold-out
        // note.
        setAccessibleDescription(price + QStringLiteral("، ") + piecesText(product.quantity)
                                 + (soldOut ? QStringLiteral("، نفد المخزون") : QString()));
        contentLayout()->setSpacing(6);

        // Without a file from productImageFile, the tile shows the category's icon in place of a
        // picture.
        const std::optional<QString> file = helpers::productImageFile(product.imagePath);
        auto* picture = new ProductPicture(file, this);
        picture->setObjectName(QStringLiteral("productPicture"));
        // A single-cell grid stacks the icon, the badges and the veil over the picture, each
        // placed by its own alignment in cell 0,0.
        auto* stack = new QGridLayout(picture);
        stack->setContentsMargins(6, 6, 6, 6);
        if (!file) {
            auto* icon = new IconView(helpers::categoryIcon(product.category), 40,
                                      Kit::withAlpha(theme.highlight(), 0.4), picture);
            icon->setObjectName(QStringLiteral("categoryIcon"));
            stack->addWidget(icon, 0, 0, Qt::AlignCenter);
        }
        // An image path is set but gave no file: a small broken-image mark in the bottom trailing
        // corner tells this apart from a product that never had a picture.
        if (!file && product.imagePath && !product.imagePath->isEmpty()) {
            auto* broken = new IconView(QStringLiteral("broken_image"), 16, theme.palette().textMuted, picture);
            broken->setObjectName(QStringLiteral("brokenImage"));
            stack->addWidget(broken, 0, 0, Qt::AlignBottom | Qt::AlignTrailing);
        }
        if (!product.category.isEmpty()) {
            auto* badge = new StatusPill(product.category, theme.highlight(), picture);
            badge->setObjectName(QStringLiteral("categoryBadge"));
            badge->setDense(true);
            badge->setBackgroundColor(theme.palette().surface);
            stack->addWidget(badge, 0, 0, Qt::AlignTop | Qt::AlignLeading);
        }
        // The veil shares cell 0,0 and is created after the icon and badges, so it lies over them.
        if (soldOut)
            stack->addWidget(new SoldOutVeil(picture), 0, 0);
        // Stretch 1 gives the picture whatever height the name and the price row leave.
        contentLayout()->addWidget(picture, 1);

        auto* name = nameLabel(product.name, this);
        name->setObjectName(QStringLiteral("productName"));
        contentLayout()->addWidget(name);
        auto* bottom = new QHBoxLayout;
        bottom->setSpacing(6);
        auto* priceLabel = new TextLabel(price, TextStyle::LabelLarge, TextColor::Role::Highlight, this);
        priceLabel->setObjectName(QStringLiteral("productPrice"));
        bottom->addWidget(priceLabel);
        bottom->addStretch(1);
        // The badge's colour comes from stockColor with the threshold that buildCard reads from
        // the low-stock setting.
        auto* stock = new StatusPill(piecesText(product.quantity), stockColor(product.quantity, threshold), this);
        stock->setObjectName(QStringLiteral("stockBadge"));
        stock->setDense(true);
        stock->setBold(true);
        bottom->addWidget(stock);
        contentLayout()->addLayout(bottom);
    }
};

// One line of the cart: name, variant, unit price, the quantity control, the
// line total and the remove button. A click selects it for the line keys.
class CartRow : public Card
{
public:
    struct Actions
    {
        std::function<void()> select;
        std::function<void()> plus;
        std::function<void()> minus;
        std::function<void()> remove;
    };

    CartRow(const SaleItem& line, const QString& currency, bool selected, Actions actions, QWidget* parent = nullptr)
        : Card(parent)
    {
        setObjectName(QStringLiteral("cartRow"));
        setPadding(10);
        setRadius(12);
        setClickable(true);
        // Click focus only: the rows stay out of the Tab chain, and the line keys act on the
        // cart's selected line, not on whichever row has focus.
        setFocusPolicy(Qt::ClickFocus);
        setProperty("selected", selected);
        const AppTheme& theme = Kit::theme();
        if (selected) {
            setBorderColor(theme.highlight());
            setBackgroundColor(Kit::withAlpha(theme.highlight(), theme.dark() ? 0.16 : 0.08));
        }
        // Clicking the row selects its line, which rebuilds the cart with this row lit.
        connect(this, &Card::clicked, this, actions.select);
        const QString variant = line.variantLabel();
        // The accessible name joins the product name and its variant with " - ", or is the name
        // alone; the description reads quantity × unit price.
        setAccessibleName(variant.isEmpty() ? line.productName : line.productName + QStringLiteral(" - ") + variant);
        setAccessibleDescription(QString::number(line.quantity) + QStringLiteral(" × ")
                                 + helpers::formatCurrency(line.unitPrice, currency));

        // The name has the whole width of the line above the controls.
        contentLayout()->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        contentLayout()->addLayout(top);
        auto* name = nameLabel(line.productName, this);
        name->setObjectName(QStringLiteral("lineName"));
        top->addWidget(name, 1);
        top->addWidget(lineButton("removeButton", QStringLiteral("delete_outline"), QStringLiteral("حذف"),
                                  QStringLiteral("Ctrl+Delete"), theme.danger(), actions.remove));

        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        contentLayout()->addLayout(row);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        if (!variant.isEmpty()) {
            auto* label = elidedLabel(variant, TextStyle::BodySmall, TextColor::Role::TextSecondary, this);
            label->setObjectName(QStringLiteral("lineVariant"));
            texts->addWidget(label);
        }
        auto* unit = elidedLabel(helpers::formatCurrency(line.unitPrice, currency), TextStyle::BodySmall,
                                 TextColor::Role::TextMuted, this);
        unit->setObjectName(QStringLiteral("linePrice"));
        texts->addWidget(unit);
        row->addLayout(texts, 1);

        row->addWidget(lineButton("minusButton", QStringLiteral("remove"), QStringLiteral("إنقاص"),
                                  QStringLiteral("Ctrl+-"), std::nullopt, actions.minus));
        auto* quantity =
            new TextLabel(QString::number(line.quantity), TextStyle::TitleSmall, TextColor::Role::TextPrimary, this);
        quantity->setObjectName(QStringLiteral("lineQuantity"));
        quantity->setAlignment(Qt::AlignCenter);
        quantity->setMinimumWidth(24);
        row->addWidget(quantity);
        row->addWidget(lineButton("plusButton", QStringLiteral("add"), QStringLiteral("زيادة"),
                                  QStringLiteral("Ctrl++"), theme.highlight(), actions.plus));

        // SaleItem::total() is in cents and is turned back into money for formatting with the
        // currency word.
        auto* total = new TextLabel(helpers::formatCurrency(money::fromCents(line.total()), currency),
                                    TextStyle::LabelLarge, TextColor::Role::Highlight, this);
        total->setObjectName(QStringLiteral("lineTotal"));
        // AlignAbsolute keeps the total on the physical right even in a right-to-left layout, so
        // the totals of all rows line up at the same edge.
        total->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        total->setMinimumWidth(80);
        row->addWidget(total);
    }

private:
    // A line's button: off the Tab chain (the line keys do its work), named
    // with its key.
    IconButton* lineButton(const char* name, const QString& icon, const QString& label, const QString& keys,
                           std::optional<QColor> color, const std::function<void()>& action)
    {
        auto* button = new IconButton(icon, withKey(label, keys), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(label);
        button->setSizes(28, 18);
        if (color)
            button->setColor(*color);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QAbstractButton::clicked, this, action);
        return button;
    }
};

// Left and Right move among the product cards one at a time, as Up and Down
// move a line of them; the grid runs left to right.
class CardSteps : public QObject
{
public:
    // indexOf maps a focused widget to its card index, or to -1 when it is not a card of the grid;
    // buildCard installs this filter on each card.
    CardSteps(RowFocus* focus, std::function<int(const QWidget*)> indexOf, QObject* parent)
        : QObject(parent)
        , m_focus(focus)
        , m_indexOf(std::move(indexOf))
    { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* press = static_cast<QKeyEvent*>(event);
        // Keypad arrows carry KeypadModifier, so it is masked out and they count as plain presses;
        // any other modifier leaves the key to its usual handler.
        const bool plain = (press->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const int key = press->key();
        if (!plain || (key != Qt::Key_Left && key != Qt::Key_Right))
            return QObject::eventFilter(watched, event);
        const int index = m_indexOf(qobject_cast<QWidget*>(watched));
        // Not a card of the grid: the key goes on as usual.
        if (index < 0)
            return QObject::eventFilter(watched, event);
        // Right steps to the next index and Left to the previous one; e.g. from card 5, Right asks
        // for card 6 and Left for card 4.
        const int step = key == Qt::Key_Right ? 1 : -1;
        // At either end the focus stays where it is.
        if (index + step >= 0)
            m_focus->focusRow(index + step, step);
        // On a card the key is always taken, even when no step is made at the first card, so Left
        // there does nothing else.
        return true;
    }

private:
    RowFocus* m_focus;
    std::function<int(const QWidget*)> m_indexOf;
};

// Lets the till's keys through a text box that would otherwise take them
// (Ctrl+Delete deletes a word in a line edit).
class TillKeys : public QObject
{
public:
    TillKeys(QList<QKeySequence> keys, QObject* parent)
        : QObject(parent)
        , m_keys(std::move(keys))
    { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // ShortcutOverride is where a focused line edit claims a key for itself; ignoring it for
        // the till's keys lets the matching QShortcut fire instead.
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The pressed key and its modifiers form a single-chord sequence, so the list must
            // hold the same combinations that the shortcuts were made with.
            const QKeySequence pressed(key->keyCombination());
            for (const QKeySequence& sequence : std::as_const(m_keys)) {
                if (sequence == pressed) {
                    event->ignore();
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QKeySequence> m_keys;
};

} // namespace

// The first chip's text; the filter stores an empty category for it, and setCategories and
// onCategoryChosen map between the two.
const QString& PosScreen::allCategories()
{
    static const QString all = QStringLiteral("الكل");
    return all;
}

// The pager's key for the next page is the last row's name and id (0 when it has none), and each
// page is read with the current m_filter.
PosScreen::PosScreen(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_pager(
          this, kPageSize, kPrefetchCards,
          [](const Product& last) {
              return ProductPageKey{last.name, last.id.value_or(0)};
          },
          [this](std::optional<ProductPageKey> after, int limit) {
              return m_context.catalogue.getProductPage(m_filter, after, limit);
          })
{
    setObjectName(QStringLiteral("pos_screen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("page", true);

    m_productsPanel = buildProductsPanel();
    m_cartPanel = buildCartPanel();
    m_divider = new QFrame(this);
    m_divider->setObjectName(QStringLiteral("cartDivider"));
    // The split starts side by side; applyLayout turns it top to bottom on narrow screens.
    m_split = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_split->setContentsMargins(0, 0, 0, 0);
    m_split->setSpacing(0);
    m_split->addWidget(m_productsPanel, 1);
    m_split->addWidget(m_divider);
    m_split->addWidget(m_cartPanel);
    // Beside until the screen knows its width: the cart under the products
    // would ask the window for more height than a small screen has.
    applyLayout(true);
    // Built after the panels: the shortcuts' key filter is installed on the barcode and search
    // boxes created above.
    buildShortcuts();

    // The rows take the state colours of the look they were built in (the
    // grid's scaffold rebuilds the cards).
    Kit::onThemeChanged(this, [this] { rebuildCart(); });
    // A restored file holds other products under the same ids: the cart's
    // lines no longer mean anything.
    connect(&m_context.db, &DatabaseService::restored, this, [this] {
        m_cart.clear();
        rebuildCart();
    });

    // Only the all chip is shown until loadProducts reads the catalogue's categories.
    setCategories({allCategories()});
    m_scaffold->refresh();
    rebuildCart();
    // Not awaited: the read goes on after the constructor returns.
    loadProducts();
}

PosScreen::~PosScreen() = default;

QWidget* PosScreen::buildProductsPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("productsPanel"));
    // The header must not hold the window wider than the narrow layout needs.
    panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(14);

    auto* header =
        new SectionHeader(QStringLiteral("نقطة البيع"), QStringLiteral("اختر المنتجات لإنشاء فاتورة"), panel);
    header->setObjectName(QStringLiteral("posHeader"));
    m_header = header;
    m_barcode = new TextField(QString(), QStringLiteral("qr_code_scanner"), panel);
    m_barcode->setObjectName(QStringLiteral("barcodeField"));
    m_barcode->setHint(QStringLiteral("باركود"));
    m_barcode->setClearButtonEnabled(true);
    m_barcode->setFixedWidth(kBarcodeWidth);
    m_barcode->setToolTip(withKey(QStringLiteral("باركود"), QStringLiteral("F2")));
    m_barcode->lineEdit()->setAccessibleName(QStringLiteral("باركود"));
    m_barcode->lineEdit()->setToolTip(m_barcode->toolTip());
    header->addAction(m_barcode);
    m_search = new SearchField(QStringLiteral("ابحث عن منتج..."), panel);
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setFixedWidth(320);
    m_search->setToolTip(withKey(QStringLiteral("ابحث عن منتج..."), QStringLiteral("F3 / Ctrl+F")));
    m_search->lineEdit()->setAccessibleName(QStringLiteral("ابحث عن منتج..."));
    m_search->lineEdit()->setToolTip(m_search->toolTip());
    header->addAction(m_search);
    layout->addWidget(header);

    // Enter in the barcode box looks the code up; Enter in the search box adds the product only
    // when exactly one matches.
    connect(m_barcode, &TextField::returnPressed, this, [this] { handleBarcode(m_barcode->text()); });
    connect(m_search, &TextField::returnPressed, this, [this] { addOnlyMatch(m_search->text()); });

    m_chips = new ChipRow(panel);
    m_chips->setObjectName(QStringLiteral("categoryChips"));
    m_chips->setScrollable(true);
    m_chips->setSelectedColor(Kit::theme().highlight());
    connect(m_chips, &ChipRow::currentIndexChanged, this, &PosScreen::onCategoryChosen);
    layout->addWidget(m_chips);

    m_grid = new CardGrid;
    m_grid->setObjectName(QStringLiteral("productGrid"));
    m_grid->setMaxCardWidth(200);
    m_grid->setSpacing(14);
    m_grid->setAspectRatio(0.72);
    // Cards are built on demand from the pager's rows, by index.
    m_grid->setFactory([this](int index) { return buildCard(index); });
    m_scaffold = new ListScaffold(m_grid, QStringLiteral("search_off"), QStringLiteral("لا توجد منتجات مطابقة"), panel);
    m_scaffold->emptyState()->setObjectName(QStringLiteral("productsEmpty"));
    // The empty state offers to add the first product only while the filter is the default one,
    // and the list is read again through loadProducts afterwards.
    m_scaffold->setFirstStep(ProductFormScreen::firstProductStep([this] {
                                 ProductFormScreen::addProduct(this, m_context, [this] { loadProducts(); });
                             }),
                             [this] { return m_filter == ProductFilter{}; });
    m_scaffold->setSearch(m_search);
    // Tab from the search box goes on to the chips; Down goes to the cards.
    m_scaffold->rowFocus()->setTabEntry(nullptr);
    // Edits arrive after SearchDelay's pause and start a fresh query with the typed text.
    connect(m_scaffold->search(), &SearchDelay::edited, this, [this](const QString& text) {
        m_filter.search = text;
        requery();
    });
    // A retry or a restored file reads the categories with the first page.
    m_scaffold->attach(m_pager, "reading the till's products", [this] { loadProducts(); });
    // The cards take the look, the currency word and the low-stock threshold in force.
    m_scaffold->follow(m_context);
    // One filter object is shared by every card; a card's index is read from the cardIndex
    // property that buildCard sets.
    m_cardSteps = new CardSteps(
        m_scaffold->rowFocus(),
        [this](const QWidget* widget) {
            // Only widgets within the grid map to an index; anything else gives -1, and the filter
            // lets the key pass.
            return widget && m_grid->isAncestorOf(widget) ? widget->property("cardIndex").toInt() : -1;
        },
        this);
    layout->addWidget(m_scaffold, 1);
    return panel;
}

QWidget* PosScreen::buildCartPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("cartPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 20, 16, 16);
    layout->setSpacing(12);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* bag = new IconView(QStringLiteral("shopping_bag"), 24, Kit::theme().highlight(), panel);
    head->addWidget(bag);
    auto* title =
        new TextLabel(QStringLiteral("سلة المشتريات"), TextStyle::TitleMedium, TextColor::Role::TextPrimary, panel);
    title->setObjectName(QStringLiteral("cartTitle"));
    head->addWidget(title);
    head->addStretch(1);
    m_countBadge = new StatusPill(QStringLiteral("0"), Kit::theme().highlight(), panel);
    m_countBadge->setObjectName(QStringLiteral("cartCount"));
    m_countBadge->setBold(true);
    head->addWidget(m_countBadge);
    layout->addLayout(head);

    // The body shows either the empty state or the scrolled rows; rebuildCart picks between them.
    m_cartBody = new QStackedWidget(panel);
    m_cartEmpty = new EmptyState(QStringLiteral("shopping_bag"), QStringLiteral("السلة فارغة"), QString(), m_cartBody);
    m_cartEmpty->setObjectName(QStringLiteral("cartEmpty"));
    m_cartScroll = new QScrollArea(m_cartBody);
    m_cartScroll->setObjectName(QStringLiteral("cartRows"));
    m_cartScroll->setWidgetResizable(true);
    m_cartScroll->setFrameShape(QFrame::NoFrame);
    m_cartScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(m_cartScroll);
    inner->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(inner);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    // The stretch stays last: rebuildCart inserts each row before it at its index, which keeps the
    // rows packed at the top.
    m_rowsLayout->addStretch(1);
    m_cartScroll->setWidget(inner);
    // The line just added or raised is in view once the rows are laid out,
    // which can be after the rebuild's own turn of the event loop.
    connect(m_cartScroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { showSelectedLine(); });
    m_cartScroll->viewport()->setAutoFillBackground(false);
    m_cartBody->addWidget(m_cartEmpty);
    m_cartBody->addWidget(m_cartScroll);
    layout->addWidget(m_cartBody, 1);

    auto* totalRow = new QHBoxLayout;
    auto* totalTitle =
        new TextLabel(QStringLiteral("الإجمالي"), TextStyle::TitleMedium, TextColor::Role::TextSecondary, panel);
    totalRow->addWidget(totalTitle);
    totalRow->addStretch(1);
    m_total = new TextLabel(QString(), TextStyle::TitleLarge, TextColor::Role::Highlight, panel);
    m_total->setObjectName(QStringLiteral("cartTotal"));
    totalRow->addWidget(m_total);
    layout->addLayout(totalRow);

    // The button's text, colour, tooltip and enabled state are set by rebuildCart from whether the
    // cart has lines.
    m_checkoutButton = new KitButton(QString(), KitButton::Variant::Filled, panel);
    m_checkoutButton->setObjectName(QStringLiteral("checkoutButton"));
    m_checkoutButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_checkoutButton, &QAbstractButton::clicked, this, [this] { checkout(); });
    layout->addWidget(m_checkoutButton);
    return panel;
}

void PosScreen::buildShortcuts()
{
    struct Binding
    {
        QList<QKeySequence> keys;
        std::function<void()> action;
    };
    // Each binding lists every sequence that means the same action; e.g. Ctrl with +, with Shift
    // and +, with = and with the keypad's + all raise the selected line, whichever way the
    // keyboard produces +.
    const QList<Binding> bindings = {
        {{QKeySequence(Qt::Key_F2)}, [this] { focusBarcode(); }},
        {{QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)},
         [this] {
             m_search->setFocus();
             m_search->lineEdit()->selectAll();
         }},
        {{QKeySequence(Qt::Key_F12)}, [this] { checkout(); }},
        {{QKeySequence(Qt::ALT | Qt::Key_Up)}, [this] { moveSelection(-1); }},
        {{QKeySequence(Qt::ALT | Qt::Key_Down)}, [this] { moveSelection(1); }},
        {{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
          QKeySequence(Qt::CTRL | Qt::Key_Equal),
          QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus)},
         [this] {
             if (const std::optional<Cart::Key> key = m_cart.selectedKey())
                 increment(*key);
         }},
        {{QKeySequence(Qt::CTRL | Qt::Key_Minus),
          QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus)},
         [this] {
             if (const std::optional<Cart::Key> key = m_cart.selectedKey())
                 decrement(*key);
         }},
        {{QKeySequence(Qt::CTRL | Qt::Key_Delete)},
         [this] {
             if (const std::optional<Cart::Key> key = m_cart.selectedKey())
                 removeLine(*key);
         }},
    };
    QList<QKeySequence> all;
    for (const Binding& binding : bindings) {
        for (const QKeySequence& key : binding.keys) {
            all.append(key);
            // Each sequence gets its own QShortcut, scoped to this screen and its children, so the
            // till's keys do nothing while focus is on another page.
            auto* shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            // Every action is dropped while m_away is set, that is, while the variant picker or
            // the checkout page is open over the till.
            connect(shortcut, &QShortcut::activated, this, [this, action = binding.action] {
                if (!m_away)
                    action();
            });
        }
    }
    // The same full list goes to TillKeys, so typing in the barcode or search box does not swallow
    // any of the till's keys.
    auto* keys = new TillKeys(all, this);
    m_barcode->lineEdit()->installEventFilter(keys);
    m_search->lineEdit()->installEventFilter(keys);
}

void PosScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout is redone when the width crosses kWideLayout or, in the wide layout, when the
    // cart's width no longer matches cartWidthFor; any other resize only refits the search box.
    if ((width() > kWideLayout) != m_wide || (m_wide && m_cartPanel->width() != cartWidthFor(width())))
        applyLayout(width() > kWideLayout);
    fitSearchBox();
}

// Two fifths of the screen, kept between 320 and 380; e.g. 700 gives 280 and is raised to 320, 900
// gives 360, and 1200 gives 480 and is cut to 380.
int PosScreen::cartWidthFor(int width)
{
    // The products keep two columns of cards beside a cart of at least
    // kNarrowCartWidth.
    return qBound(kNarrowCartWidth, width * 2 / 5, kCartWidth);
}

void PosScreen::fitSearchBox()
{
    // The products panel's width: the screen less the cart and one for the divider when side by
    // side, the whole width when stacked.
    const int panel = m_wide ? width() - cartWidthFor(width()) - 1 : width();
    // On a narrow panel the header holds only the two boxes: the sidebar
    // names the section already.
    const bool titled = panel >= kTitledPanel;
    m_header->titleLabel()->setVisible(titled);
    m_header->subtitleLabel()->setVisible(titled);
    // 320 wide when the header has room beside the title and the barcode box.
    const int room = panel - 48 - kBarcodeWidth - (titled ? 260 : 16);
    // Clamped to 140–320, so even a very narrow panel keeps a usable box.
    m_search->setFixedWidth(qBound(140, room, 320));
}

void PosScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Same test as resizeEvent, made only once the widget has a width: while width() is still 0 it
    // would pick the stacked layout before the real size is known.
    if (width() > 0 && ((width() > kWideLayout) != m_wide || (m_wide && m_cartPanel->width() != cartWidthFor(width()))))
        applyLayout(width() > kWideLayout);
    fitSearchBox();
    // Each time the till shows, the barcode box takes focus, ready for a scan.
    focusBarcode();
}

void PosScreen::applyLayout(bool wide)
{
    m_wide = wide;
    // setFixed* sets both bounds, so each branch first undoes the other layout's fixed size: the
    // height bounds when going wide, the width bounds when stacking.
    if (m_wide) {
        m_split->setDirection(QBoxLayout::LeftToRight);
        m_divider->setFrameShape(QFrame::VLine);
        m_cartPanel->setMinimumHeight(0);
        m_cartPanel->setMaximumHeight(QWIDGETSIZE_MAX);
        // Taken from the current width; resizeEvent and showEvent call again whenever the cart
        // falls out of step with cartWidthFor.
        m_cartPanel->setFixedWidth(cartWidthFor(width()));
    } else {
        m_split->setDirection(QBoxLayout::TopToBottom);
        m_divider->setFrameShape(QFrame::HLine);
        m_cartPanel->setMinimumWidth(0);
        m_cartPanel->setMaximumWidth(QWIDGETSIZE_MAX);
        m_cartPanel->setFixedHeight(kCartHeight);
    }
    // The line's look hangs on its shape.
    m_divider->setSizePolicy(m_wide ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                             m_wide ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    // Unpolish then polish makes the style read the new frame shape and size policy again.
    m_divider->style()->unpolish(m_divider);
    m_divider->style()->polish(m_divider);
}

void PosScreen::focusBarcode()
{
    // Skipped while hidden, so tasks that finish later never move focus onto a page that is not on
    // screen.
    if (m_barcode && isVisible())
        m_barcode->setFocus();
}

void PosScreen::setCategories(const QStringList& categories)
{
    m_categories = categories;
    // The chip to light is the filter's category, or the all chip when the filter has none.
    int current =
        static_cast<int>(m_categories.indexOf(m_filter.category.isEmpty() ? allCategories() : m_filter.category));
    if (current < 0) {
        // The chosen category is gone from the catalogue.
        m_filter.category.clear();
        current = 0;
    }
    // m_settingChips makes onCategoryChosen ignore any change signal from setItems, so refilling
    // the chips never starts a query.
    m_settingChips = true;
    m_chips->setItems(m_categories, current);
    m_settingChips = false;
    // Each chip's accessible name is its text, set again after every setItems.
    for (int i = 0; i < m_chips->count(); ++i)
        m_chips->chip(i)->setAccessibleName(m_chips->chip(i)->text());
}

QCoro::Task<void> PosScreen::loadProducts()
{
    QPointer<PosScreen> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    // Each load starts a new generation; a result that arrives for an older one is dropped by the
    // isCurrent test below.
    const quint64 generation = m_pager.restart(true);
    m_scaffold->refresh();
    try {
        // Categories are read before the first page: a chosen category that has vanished is
        // cleared by setCategories, and the page is then read with the filter as it stands after
        // that.
        auto categoriesTask = catalogue.getProductCategories();
        QStringList categories = co_await categoriesTask;
        // The screen may have been destroyed, or a newer load begun, while the categories were
        // being read.
        if (!self || !m_pager.isCurrent(generation))
            co_return;
        categories.prepend(allCategories());
        setCategories(categories);
    } catch (const std::exception& e) {
        // A failure is handed to the pager under this generation, and the first page is not read.
        if (self)
            m_pager.fail(generation, e);
        co_return;
    }
    auto reading = m_pager.readFirstPage(generation, 0, false);
    co_await reading;
}

QCoro::Task<void> PosScreen::requery()
{
    return m_pager.reload();
}

QCoro::Task<void> PosScreen::loadMoreProducts()
{
    return m_pager.loadMore();
}

ProblemState* PosScreen::problemState() const
{
    // A problem state is returned only while the pager's last read has failed; otherwise nullptr.
    return m_pager.hasFailed() ? m_scaffold->problemState() : nullptr;
}

void PosScreen::onCategoryChosen(int index)
{
    // Ignored while setCategories fills the chips, and for an index outside the list.
    if (m_settingChips || index < 0 || index >= m_categories.size())
        return;
    // Index 0 is the all chip, stored as an empty category; choosing the category already in force
    // does nothing.
    const QString category = index == 0 ? QString() : m_categories.at(index);
    if (category == m_filter.category)
        return;
    m_filter.category = category;
    // The chip takes the text typed so far, even while the pause has not ended.
    m_scaffold->search()->takeNow();
    m_filter.search = m_scaffold->search()->text();
    requery();
}

QWidget* PosScreen::buildCard(int index)
{
    // An index outside the pager's rows builds no card.
    if (index < 0 || index >= m_pager.rows().size())
        return nullptr;
    // The product is copied into the tap, so the card adds what it showed even if the pager's rows
    // change later.
    const Product product = m_pager.rows().at(index);
    auto* card = new ProductCard(product, m_context.settings.get(settings::kCurrency),
                                 m_context.settings.get(settings::kLowStockThreshold),
                                 [this, product] { onProductTap(product); });
    // cardIndex is what CardSteps reads to step from card to card.
    card->setProperty("cardIndex", index);
    card->installEventFilter(m_cardSteps);
    return card;
}

void PosScreen::updateProducts(const QList<Product>& fresh)
{
    // Every shown row with the same id as a fresh product is replaced, and the grid's cards are
    // rebuilt once; nothing is rebuilt when no id matched.
    bool changed = false;
    for (const Product& product : fresh) {
        for (Product& shown : m_pager.rows()) {
            if (shown.id == product.id) {
                shown = product;
                changed = true;
            }
        }
    }
    if (changed)
        m_grid->reload();
}

QCoro::Task<void> PosScreen::handleBarcode(QString text)
{
    // Spaces around the code are dropped; an empty code does nothing.
    const QString code = text.trimmed();
    if (code.isEmpty())
        co_return;
    QPointer<PosScreen> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    std::optional<Product> found;
    try {
        auto finding = catalogue.findProductForScan(code);
        found = co_await finding;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "finding a scanned product");
        if (self)
            showMessage(this, kAddFailed + reason);
        co_return;
    }
    if (!self)
        co_return;
    // The box is cleared only after a lookup that did not throw, ready for the next scan; a failed
    // lookup leaves the code in it.
    m_barcode->clear();
    if (!found) {
        // No product for the code: a message, and focus back on the box for another scan.
        showMessage(this, kNoBarcode);
        focusBarcode();
        co_return;
    }
    // Found: the same path as tapping its card, the variant picker included.
    auto tapping = onProductTap(*found);
    co_await tapping;
}

QCoro::Task<void> PosScreen::addOnlyMatch(QString text)
{
    // The text is normalised the way SearchDelay does it, so the later comparison with the box
    // uses the same form.
    const QString search = SearchDelay::normalized(text);
    if (search.isEmpty() || m_away)
        co_return;
    // The grid is asked first, so that it shows these matches by the time
    // the answer below comes (the worker answers in order). Taking the text
    // here leaves the search's own Enter nothing new to read for.
    if (m_scaffold->search()->takeNow()) {
        m_filter.search = m_scaffold->search()->text();
        requery();
    }
    QPointer<PosScreen> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    // A copy of the filter keeps the current category while searching for the typed text.
    ProductFilter filter = m_filter;
    filter.search = search;
    QList<Product> found;
    try {
        // Two tell one match from several.
        auto finding = catalogue.getProductPage(filter, std::nullopt, 2);
        found = co_await finding;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "finding the product searched for");
        if (self)
            showMessage(this, kAddFailed + reason);
        co_return;
    }
    // The answer counts only if the box still holds the same search; if the cashier typed on
    // meanwhile, nothing is added.
    if (!self || SearchDelay::normalized(m_search->text()) != search)
        co_return;
    // Exactly one match goes into the cart, and the box is cleared unless a picker or the checkout
    // page has taken the screen meanwhile.
    if (found.size() == 1) {
        auto tapping = onProductTap(found.constFirst());
        co_await tapping;
        if (self && !m_away)
            m_search->clear();
        co_return;
    }
    // Several match (or none): the cashier picks among the cards.
    if (!found.isEmpty())
        m_scaffold->rowFocus()->focusRow(0);
}

QCoro::Task<void> PosScreen::onProductTap(Product product)
{
    // A product without an id cannot be looked up, so the tap is ignored.
    if (!product.id)
        co_return;
    QPointer<PosScreen> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    QList<ProductVariant> variants;
    try {
        auto reading = catalogue.getProductVariants(*product.id);
        variants = co_await reading;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "reading a product's variants");
        if (self)
            showMessage(this, kAddFailed + reason);
        co_return;
    }
    if (!self)
        co_return;
    // No variants: the product itself goes into the cart.
    if (variants.isEmpty()) {
        addToCart(product, std::nullopt);
        co_return;
    }
    // m_away keeps the shortcuts, the search's Enter and checkout off while the picker is open.
    m_away = true;
    auto picking = VariantPickerDialog::pick(this, product, variants);
    const std::optional<ProductVariant> variant = co_await picking;
    if (!self)
        co_return;
    m_away = false;
    // A cancelled pick adds nothing and returns focus to the barcode box.
    if (variant)
        addToCart(product, variant);
    else
        focusBarcode();
}

void PosScreen::addToCart(const Product& product, const std::optional<ProductVariant>& variant)
{
    // Cart::add says why nothing was added, and out of stock and not enough stock each show their
    // message; the cart is rebuilt in every case, and focus goes back to the barcode box for the
    // next scan.
    switch (m_cart.add(product, variant)) {
    case Cart::AddResult::OutOfStock:
        showMessage(this, kOutOfStock);
        break;
    case Cart::AddResult::NotEnoughStock:
        showMessage(this, kNotEnough);
        break;
    case Cart::AddResult::Added:
    case Cart::AddResult::Raised:
        break;
    }
    rebuildCart();
    focusBarcode();
}

QCoro::Task<void> PosScreen::increment(Cart::Key key)
{
    // The product, and its variants when the line has one, are read again so that the raise is
    // checked against the stock in force now, not the figures from when the line was added.
    const int index = m_cart.indexOf(key);
    if (index < 0)
        co_return;
    // A copy of the line: its size and colour are still needed after the awaits, when the cart may
    // have changed.
    const SaleItem line = m_cart.lines().at(index);
    QPointer<PosScreen> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    std::optional<Product> product;
    QList<ProductVariant> variants;
    try {
        QList<qint64> ids{key.productId};
        auto reading = catalogue.getProductsByIds(ids);
        const QList<Product> products = co_await reading;
        if (!self)
            co_return;
        if (!products.isEmpty())
            product = products.first();
        if (product && key.variantId) {
            auto readingVariants = catalogue.getProductVariants(key.productId);
            variants = co_await readingVariants;
            if (!self)
                co_return;
        }
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "reading a cart line's stock");
        if (self)
            showMessage(this, kAddFailed + reason);
        co_return;
    }
    if (!product) {
        // Deleted elsewhere since it was added.
        showMessage(this, kOutOfStock);
        co_return;
    }
    // The fresh figures also update the product's card in the grid.
    updateProducts({*product});
    if (!key.variantId) {
        // A line without a variant goes through the same addToCart as a new tap, so Cart::add
        // makes the stock check.
        addToCart(*product, std::nullopt);
        co_return;
    }
    // A variant deleted meanwhile counts as one with nothing in stock.
    ProductVariant variant;
    variant.id = key.variantId;
    variant.productId = key.productId;
    variant.size = line.size;
    variant.color = line.color;
    // With quantity 0 the stock check sees none left, unless the fresh list below still holds the
    // variant and replaces it.
    variant.quantity = 0;
    for (const ProductVariant& candidate : std::as_const(variants)) {
        if (candidate.id == key.variantId)
            variant = candidate;
    }
    addToCart(*product, variant);
}

void PosScreen::decrement(const Cart::Key& key)
{
    if (m_cart.decrement(key))
        rebuildCart();
}

void PosScreen::removeLine(const Cart::Key& key)
{
    if (m_cart.remove(key))
        rebuildCart();
}

void PosScreen::selectLine(int index)
{
    if (m_cart.select(index))
        rebuildCart();
}

// Alt+Up and Alt+Down move the selected line by step; like decrement, removeLine and selectLine,
// the cart is rebuilt only when the model reports a change.
void PosScreen::moveSelection(int step)
{
    if (m_cart.moveSelection(step))
        rebuildCart();
}

void PosScreen::showSelectedLine()
{
    // Called from the call posted after a rebuild and on every change of the scroll range; with no
    // selected line cartRow gives nullptr and nothing scrolls. Zero margins scroll just far enough
    // to show the row.
    if (QWidget* row = cartRow(m_cart.selected()))
        m_cartScroll->ensureWidgetVisible(row, 0, 0);
}

QWidget* PosScreen::cartRow(int index) const
{
    // Bounds-checked, so a selection index from the model never reads past the rows built.
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : nullptr;
}

void PosScreen::rebuildCart()
{
    // A row's own button may be the one whose click led here.
    for (QWidget* row : std::as_const(m_rows))
        Kit::retire(row);
    m_rows.clear();
    const int selected = m_cart.selected();
    const QString currency = m_context.settings.get(settings::kCurrency);
    const QList<SaleItem>& lines = m_cart.lines();
    for (int i = 0; i < lines.size(); ++i) {
        // Each row's actions capture the line's key, not its index, so a late click or an
        // increment that finishes later still finds the right line after the cart changed; only
        // select uses the index.
        const Cart::Key key = Cart::keyOf(lines.at(i));
        CartRow::Actions actions;
        actions.select = [this, i] { selectLine(i); };
        actions.plus = [this, key] { increment(key); };
        actions.minus = [this, key] { decrement(key); };
        actions.remove = [this, key] { removeLine(key); };
        auto* row = new CartRow(lines.at(i), currency, i == selected, actions, m_cartScroll->widget());
        // Inserting at i keeps the rows above the stretch added in buildCartPanel.
        m_rowsLayout->insertWidget(i, row);
        m_rows.append(row);
    }
    if (selected >= 0) {
        // Once laid out; the row is looked up again then, as rows may have
        // been rebuilt in between.
        QTimer::singleShot(0, this, [this] { showSelectedLine(); });
    }
    m_cartBody->setCurrentWidget(m_cart.isEmpty() ? static_cast<QWidget*>(m_cartEmpty) : m_cartScroll);
    m_countBadge->setText(QString::number(m_cart.lineCount()));
    m_countBadge->setAccessibleName(QString::number(m_cart.lineCount()));
    // The total shown is the cart's subtotal in cents, formatted with the currency setting.
    m_total->setText(helpers::formatCurrency(money::fromCents(m_cart.subtotal()), currency));
    const AppTheme& theme = Kit::theme();
    // An empty cart disables the button and drops its tooltip; F12 also does nothing then, as
    // checkout checks for an empty cart.
    if (m_cart.isEmpty()) {
        m_checkoutButton->setText(QStringLiteral("أضف منتجات للسلة"));
        m_checkoutButton->setColor(theme.palette().textMuted);
        m_checkoutButton->setEnabled(false);
        m_checkoutButton->setToolTip(QString());
    } else {
        m_checkoutButton->setText(QStringLiteral("متابعة إنهاء البيع"));
        m_checkoutButton->setColor(theme.highlight());
        m_checkoutButton->setEnabled(true);
        m_checkoutButton->setToolTip(withKey(QStringLiteral("متابعة إنهاء البيع"), QStringLiteral("F12")));
    }
}

QCoro::Task<void> PosScreen::checkout()
{
    // Nothing to sell, or a picker or checkout page is already open: no page is pushed.
    if (m_cart.isEmpty() || m_away)
        co_return;
    QPointer<PosScreen> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    // m_away stops the shortcuts and searches while the checkout page is up.
    m_away = true;
    // The checkout page gets a copy of the lines; the cart itself is kept until the page reports a
    // stored sale.
    auto* page = new CheckoutScreen(m_context, m_cart.lines());
    auto pushed = PageStack::push(this, page);
    const std::optional<bool> result = co_await pushed;
    if (!self)
        co_return;
    m_away = false;
    // Anything other than true, an empty result included, keeps the cart as it was for another
    // try.
    if (result != std::optional<bool>(true)) {
        focusBarcode();
        co_return;
    }
    // Sold: only the sold products' figures changed.
    QList<qint64> sold = m_cart.productIds();
    m_cart.clear();
    rebuildCart();
    focusBarcode();
    try {
        auto reading = catalogue.getProductsByIds(sold);
        const QList<Product> fresh = co_await reading;
        if (!self)
            co_return;
        // Only the sold products' cards are refreshed, not the whole list.
        updateProducts(fresh);
        auto readingCategories = catalogue.getProductCategories();
        QStringList categories = co_await readingCategories;
        if (!self)
            co_return;
        categories.prepend(allCategories());
        // When the categories differ, the chips are reset; if that cleared the chosen category,
        // the products are queried again without it.
        if (categories != m_categories) {
            const QString before = m_filter.category;
            setCategories(categories);
            if (m_filter.category != before)
                requery();
        }
    } catch (const std::exception& e) {
        // A failure here is logged, not shown, and the whole list is read again in place of the
        // partial refresh.
        failures::logFailure(e, "reading the sold products again");
        if (self)
            loadProducts();
    }
}
