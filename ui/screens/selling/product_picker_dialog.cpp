/*
 * Builds a dialog that lists catalogue products matching a search and hands back the one the user
 * takes. Each search text is stored in m_filter, m_answered is cleared and m_pager reloads. The
 * pager asks the catalogue for at most kLimit rows, ordered by name and then id. Its first-page
 * answer rebuilds the rows in showProducts, and a failure shows a message instead. Clicking a row,
 * or pressing Enter on a text that is exactly a barcode, goes through take, which records the
 * product once and accepts. pick runs the dialog and reads chosen afterwards.
 */
#include "ui/screens/selling/product_picker_dialog.h"

#include "core/base/helpers.h"
#include "core/db/areas/catalogue_service.h"
#include "core/settings/settings_service.h"
#include "ui/kit/card.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/row_focus.h"
#include "ui/kit/search_delay.h"
#include "ui/kit/search_field.h"
#include "ui/kit/text_label.h"
#include "ui/screens/selling/found_more_note.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

constexpr int kWidth = 360;
constexpr int kListHeight = 300;

// With AlignAbsolute, AlignLeft stays on the physical left even in a right-to-left layout, so the
// name and details of every row line up at the same edge.
constexpr Qt::Alignment kLeading = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;

// Builds the secondary line of a row: a label, the stock quantity, a bullet separator and the cost
// formatted in the shop currency. The same text is also the row's accessible description.
QString stockAndCost(const Product& product, const QString& currency)
{
    return QStringLiteral("المتوفر: ") + QString::number(product.quantity) + QStringLiteral(" • ")
        + helpers::formatCurrency(product.cost, currency);
}

// Keypad Enter carries KeypadModifier, so that flag is masked off before the check. Return and
// keypad Enter both count, while Shift+Enter or Ctrl+Enter do not.
bool isEnter(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

ProductPickerDialog::ProductPickerDialog(const AppContext& context, QWidget* parent)
    : KitDialog(QStringLiteral("اختر المنتج"), parent)
    , m_context(context)
    , m_pager(
          this, kLimit, 0,
          [](const Product& row) {
              // The page key is name then id. A product without an id uses 0, so every row still
              // yields a complete key.
              return ProductPageKey{row.name, row.id.value_or(0)};
          },
          [this](std::optional<ProductPageKey> after, int limit) {
              // m_filter is read when the page is fetched, not when the pager is built, so search
              // must set m_filter.search before it calls reload.
              return m_context.catalogue.getProductPage(m_filter, after, limit);
          },
          {.firstPage =
               [this](bool) {
                   // Marks the search in force as answered before rebuilding, so isSearching turns
                   // false once no typing is pending. The bool argument is ignored.
                   m_answered = true;
                   showProducts();
               },
           .appended = nullptr,
           .failed =
               [this](const std::exception& e) {
                   // A failure also counts as an answer, so isSearching does not stay true after
                   // an error. showProducts is not called, so the rows already shown stay as they
                   // are.
                   m_answered = true;
                   showMessage(this,
                               QStringLiteral("تعذر تحميل المنتجات: ")
                                   + failures::reasonInArabic(e, "searching products for a delivery"));
               },
           // One page only: no further page is asked for.
           .moreFailed = nullptr})
{
    setObjectName(QStringLiteral("productPicker"));
    setContentWidth(kWidth);
    contentLayout()->setSpacing(8);

    m_search = new SearchField(QStringLiteral("ابحث عن منتج..."), this);
    m_search->setObjectName(QStringLiteral("productPickerSearch"));
    m_search->lineEdit()->setAccessibleName(QStringLiteral("ابحث عن منتج..."));
    // Sends the line edit's key presses through eventFilter, so Enter can be turned into a barcode
    // lookup or a move into the rows.
    m_search->lineEdit()->installEventFilter(this);
    contentLayout()->addWidget(m_search);

    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("productPickerList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(6);
    // The status label and the stretch after it sit at the end of the list. Rows are inserted by
    // index ahead of them.
    m_status = new TextLabel(QString(), TextStyle::BodyMedium, TextColor::Role::TextSecondary, m_list);
    m_status->setObjectName(QStringLiteral("productPickerStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->hide();
    m_listLayout->addWidget(m_status);
    m_listLayout->addStretch(1);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("productPickerScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes no focus, so keyboard focus moves only between the search box and the
    // row cards.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFixedHeight(kListHeight);
    m_scroll->setWidget(m_list);
    // The list shows on the dialog's surface.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    contentLayout()->addWidget(m_scroll);

    addButton(QStringLiteral("إلغاء"), KitButton::Variant::Text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("productPickerCancel"));

    // The delay is a child of the search field, and its edited signal is the only thing that
    // starts a search after construction.
    m_delay = new SearchDelay(m_search);
    connect(m_delay, &SearchDelay::edited, this, &ProductPickerDialog::search);
    // Down from the search box goes into the rows; Up and Down move among
    // them, Up from the first goes back; Enter takes the focused row.
    RowFocus::Rows rows;
    rows.count = [this] { return static_cast<int>(m_rows.size()); };
    // Scrolls the row into view before handing it back for RowFocus to focus, so a row moved to
    // with the arrow keys is never hidden below the fixed-height list.
    rows.show = [this](int index) -> QWidget* {
        m_scroll->ensureWidgetVisible(m_rows.at(index));
        return m_rows.at(index);
    };
    // Walks up from the given widget through its parents, so focus on a label inside a card still
    // maps to that card's index. Returns -1 when the widget is not inside any row.
    rows.indexOf = [this](const QWidget* widget) {
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            for (int i = 0; i < m_rows.size(); ++i) {
                if (m_rows.at(i) == w)
                    return i;
            }
        }
        return -1;
    };
    m_focus = new RowFocus(rows, this);
    m_focus->setSearch(m_search->lineEdit());
    // Starting with an empty text fills the list with the first page of products as soon as the
    // dialog opens.
    search(QString());
}

bool ProductPickerDialog::isSearching() const
{
    return m_delay->isPending() || !m_answered;
}

void ProductPickerDialog::showEvent(QShowEvent* event)
{
    KitDialog::showEvent(event);
    QPointer<ProductPickerDialog> self(this);
    // Focus is set on a zero-delay timer, so it lands after the dialog has finished showing. The
    // guard skips it if the dialog is gone by then.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_search->setFocus();
    });
}

void ProductPickerDialog::search(const QString& text)
{
    // An answer still on its way is for a text that is gone: the pager drops it.
    m_filter.search = text;
    m_answered = false;
    m_pager.reload();
}

void ProductPickerDialog::showProducts()
{
    // Checked before the rows are deleted: a focused row would vanish with them, so focus goes
    // back to the search box at the end. qobject_cast yields null for any widget that is not a
    // Card, and null is never in m_rows.
    const bool rowHadFocus = m_rows.contains(qobject_cast<Card*>(QApplication::focusWidget()));
    qDeleteAll(m_rows);
    m_rows.clear();
    const QList<Product>& products = m_pager.rows();
    const QString currency = m_context.settings.get(settings::kCurrency);
    for (int i = 0; i < products.size(); ++i) {
        const Product& product = products.at(i);
        auto* row = new Card(m_list);
        row->setObjectName(QStringLiteral("productRow"));
        row->setPadding(12);
        row->setRadius(12);
        row->setClickable(true);
        row->setFocusPolicy(Qt::StrongFocus);
        row->setAccessibleName(product.name);
        const QString details = stockAndCost(product, currency);
        row->setAccessibleDescription(details);
        auto* name = new TextLabel(product.name, TextStyle::TitleSmall, TextColor::Role::TextPrimary, row);
        name->setObjectName(QStringLiteral("productName"));
        name->setAlignment(kLeading);
        name->setElided(true);
        // Middle elision keeps both the start and the end of a long name visible.
        name->setElideMode(Qt::ElideMiddle);
        row->contentLayout()->setSpacing(2);
        row->contentLayout()->addWidget(name);
        auto* stock = new TextLabel(details, TextStyle::BodySmall, TextColor::Role::TextSecondary, row);
        stock->setObjectName(QStringLiteral("productStock"));
        stock->setAlignment(kLeading);
        row->contentLayout()->addWidget(stock);
        // The lambda keeps the index, not the product, and reads the pager's current rows when
        // clicked. The bound check keeps at() in range if those rows have shrunk.
        connect(row, &Card::clicked, this, [this, i] {
            if (i < m_pager.rows().size())
                take(m_pager.rows().at(i));
        });
        // Before the status line and the stretch.
        m_listLayout->insertWidget(i, row);
        m_focus->watch(row);
        m_rows.append(row);
    }
    // A cut list says that typing finds the rest.
    m_status->setText(products.isEmpty() ? QStringLiteral("لا توجد منتجات مطابقة")
                                         : selling::foundMoreNote(static_cast<int>(products.size())));
    // The note shows for an empty result, or when the pager has more rows than the kLimit shown.
    m_status->setVisible(products.isEmpty() || m_pager.hasMore());
    if (rowHadFocus)
        m_search->setFocus();
}

void ProductPickerDialog::take(const Product& product)
{
    // Only the first product taken counts. A second click, or a scan answer arriving after a
    // click, can neither replace m_chosen nor accept twice.
    if (m_chosen)
        return;
    m_chosen = product;
    accept();
}

QCoro::Task<void> ProductPickerDialog::takeScanned(QString code)
{
    // The dialog can be closed and deleted while the lookup is awaited, so self is checked before
    // any member is touched again.
    QPointer<ProductPickerDialog> self(this);
    CatalogueService& catalogue = m_context.catalogue;
    std::optional<Product> found;
    try {
        auto reading = catalogue.findProductForScan(code);
        found = co_await reading;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "finding a product by its barcode");
        if (self)
            showMessage(this, QStringLiteral("تعذر تحميل المنتجات: ") + reason);
        co_return;
    }
    // The answer is dropped if the dialog is gone, a product is already taken, or the search text
    // no longer normalizes to the code that was looked up.
    if (!self || m_chosen || SearchDelay::normalized(m_search->text()) != code)
        co_return;
    // A found product is taken only if its barcode equals the code exactly. Otherwise, a settled
    // search with exactly one row takes that row, and anything else moves focus to row 0.
    if (found && found->barcode == code) {
        take(*found);
        co_return;
    }
    // Not a barcode: the rows found for the text take the keys.
    if (!isSearching() && m_pager.rows().size() == 1)
        take(m_pager.rows().first());
    else
        m_focus->focusRow(0);
}

bool ProductPickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key)) {
            const QString code = SearchDelay::normalized(m_search->text());
            // Non-empty text starts the barcode lookup without waiting for it, and empty text
            // moves into the rows. Either way Enter is consumed here and goes no further.
            if (!code.isEmpty())
                takeScanned(code);
            else
                m_focus->focusRow(0);
            return true;
        }
    }
    return KitDialog::eventFilter(watched, event);
}

QCoro::Task<std::optional<Product>> ProductPickerDialog::pick(QWidget* parent, AppContext context)
{
    // The dialog is held by QPointer because it may be destroyed while running. chosen is read
    // only on Accepted, and the dialog is hidden and then deleted later. context is a by-value
    // parameter, so the coroutine keeps its own copy across the wait.
    QPointer<ProductPickerDialog> dialog = new ProductPickerDialog(context, parent);
    auto running = Dialogs::run(dialog);
    const int result = co_await running;
    std::optional<Product> chosen;
    if (dialog) {
        if (result == QDialog::Accepted)
            chosen = dialog->chosen();
        dialog->hide();
        dialog->deleteLater();
    }
    co_return chosen;
}
