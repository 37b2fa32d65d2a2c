/*
 * Shows a modal list of products that the user narrows by typing in a search field, then picks by
 * click, keyboard or a scanned barcode confirmed with Enter. Typing restarts a single-shot timer,
 * and `search` loads matching products from the database and hands them to `showProducts`, which
 * rebuilds one clickable card per product. `m_searchRun` is shared by the text handler and both
 * coroutines so that answers to outdated text are dropped. `take` records the first choice and
 * accepts, and the static `pick` runs the dialog and returns that choice, or nothing if it was
 * cancelled.
 */
#include "screens/product_picker_dialog.h"

#include "screens/failure_reason.h"
#include "services/database_service.h"
#include "services/settings_service.h"
#include "utils/helpers.h"
#include "widgets/kit/card.h"
#include "widgets/kit/message_bar.h"
#include "widgets/kit/search_field.h"
#include "widgets/kit/text_label.h"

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

// AlignAbsolute keeps AlignLeft meaning the left edge even when the layout runs right to left.
constexpr Qt::Alignment kLeading = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;

// Builds the row's second line: the stock quantity and the cost in the configured currency, joined
// by a bullet.
QString stockAndCost(const Product& product, const QString& currency)
{
    return QStringLiteral("المتوفر: ") + QString::number(product.quantity) + QStringLiteral(" • ")
        + helpers::formatCurrency(product.cost, currency);
}

// Matches Return or keypad Enter with no modifier other than the keypad flag, so Shift+Enter does
// not count.
bool isEnter(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

ProductPickerDialog::ProductPickerDialog(const AppContext& context, QWidget* parent)
    : KitDialog(QStringLiteral("اختر المنتج"), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("productPicker"));
    setContentWidth(kWidth);
    contentLayout()->setSpacing(8);

    m_search = new SearchField(QStringLiteral("ابحث عن منتج..."), this);
    m_search->setObjectName(QStringLiteral("productPickerSearch"));
    m_search->lineEdit()->setAccessibleName(QStringLiteral("ابحث عن منتج..."));
    // The filter lets Enter and Down be handled before the line edit sees them.
    m_search->lineEdit()->installEventFilter(this);
    contentLayout()->addWidget(m_search);

    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("productPickerList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(6);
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
    // Keeps the scroll area out of the focus chain, so focus moves only between the search field
    // and the rows.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFixedHeight(kListHeight);
    m_scroll->setWidget(m_list);
    // The list shows on the dialog's surface.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    contentLayout()->addWidget(m_scroll);

    addButton(QStringLiteral("إلغاء"), KitButton::Variant::Text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("productPickerCancel"));

    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(kSearchDelayMs);
    // Each pause in typing runs one search for the text as it is when the timer fires.
    connect(m_searchTimer, &QTimer::timeout, this, [this] { search(m_search->text()); });
    connect(m_search, &TextField::textChanged, this, [this] {
        // Whatever is still on its way answers a text that is gone.
        ++m_searchRun;
        m_searching = true;
        m_searchTimer->start();
    });
    // An empty search fills the list as soon as the dialog is built.
    search(QString());
}

void ProductPickerDialog::showEvent(QShowEvent* event)
{
    KitDialog::showEvent(event);
    QPointer<ProductPickerDialog> self(this);
    // Focus is set on a later event-loop turn, after showing has finished, and the guard skips it
    // if the dialog is already gone.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_search->setFocus();
    });
}

QCoro::Task<void> ProductPickerDialog::search(QString text)
{
    QPointer<ProductPickerDialog> self(this);
    DatabaseService& db = m_context.db;
    // Tags this request, so only the newest one may change the list or the busy flag.
    const int run = ++m_searchRun;
    m_searching = true;
    QList<Product> found;
    try {
        // Asks for at most kLimit products whose filter text is the trimmed search text.
        auto reading = db.getProductPage(ProductFilter{text.trimmed(), QString()}, std::nullopt, kLimit);
        found = co_await reading;
    } catch (const std::exception& e) {
        const QString reason = screens::reasonInArabic(e, "searching products for a delivery");
        // The dialog may have been destroyed while waiting, so `self` is checked before any member
        // is read.
        if (!self || run != m_searchRun)
            co_return;
        m_searching = false;
        showMessage(this, QStringLiteral("تعذر تحميل المنتجات: ") + reason);
        co_return;
    }
    // A later search has started meanwhile: its answer is the one to show.
    if (!self || run != m_searchRun)
        co_return;
    m_searching = false;
    showProducts(found);
}

void ProductPickerDialog::showProducts(const QList<Product>& products)
{
    // Checked before the rows are deleted, because deleting the focused card would leave focus
    // nowhere.
    const bool rowHadFocus = m_rows.contains(qobject_cast<Card*>(QApplication::focusWidget()));
    qDeleteAll(m_rows);
    m_rows.clear();
    m_products = products;
    const QString currency = m_context.settings.get(settings::kCurrency);
    for (int i = 0; i < m_products.size(); ++i) {
        const Product& product = m_products.at(i);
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
        row->contentLayout()->setSpacing(2);
        row->contentLayout()->addWidget(name);
        auto* stock = new TextLabel(details, TextStyle::BodySmall, TextColor::Role::TextSecondary, row);
        stock->setObjectName(QStringLiteral("productStock"));
        stock->setAlignment(kLeading);
        row->contentLayout()->addWidget(stock);
        // The index is checked when clicked, since `m_products` is replaced by later searches.
        connect(row, &Card::clicked, this, [this, i] {
            if (i < m_products.size())
                take(m_products.at(i));
        });
        // Before the status line and the stretch.
        m_listLayout->insertWidget(i, row);
        m_rows.append(row);
    }
    // The status line is shown only when the search found nothing.
    m_status->setText(QStringLiteral("لا توجد منتجات مطابقة"));
    m_status->setVisible(m_products.isEmpty());
    if (rowHadFocus)
        m_search->setFocus();
}

void ProductPickerDialog::take(const Product& product)
{
    // Only the first choice counts, so a double click or a late scan answer cannot replace it.
    if (m_chosen)
        return;
    m_chosen = product;
    accept();
}

// Resolves text confirmed with Enter: an exact barcode match is taken at once, and anything else
// falls back to the rows already listed.
QCoro::Task<void> ProductPickerDialog::takeScanned(QString code)
{
    QPointer<ProductPickerDialog> self(this);
    DatabaseService& db = m_context.db;
    std::optional<Product> found;
    try {
        auto reading = db.findProductForScan(code);
        found = co_await reading;
    } catch (const std::exception& e) {
        const QString reason = screens::reasonInArabic(e, "finding a product by its barcode");
        if (self)
            showMessage(this, QStringLiteral("تعذر تحميل المنتجات: ") + reason);
        co_return;
    }
    // The answer is dropped if the dialog is gone, a product was already chosen, or the text
    // changed after Enter was pressed.
    if (!self || m_chosen || m_search->text().trimmed() != code)
        co_return;
    if (found && found->barcode == code) {
        take(*found);
        co_return;
    }
    // Not a barcode: the rows found for the text take the keys.
    if (!m_searching && m_products.size() == 1)
        take(m_products.first());
    else
        moveFocus(1);
}

bool ProductPickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is swallowed in every case; with empty text and no rows it does nothing.
    if (watched == m_search->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key)) {
            const QString code = m_search->text().trimmed();
            if (!code.isEmpty())
                takeScanned(code);
            else if (!m_rows.isEmpty())
                moveFocus(1);
            return true;
        }
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            moveFocus(1);
            return true;
        }
    }
    return KitDialog::eventFilter(watched, event);
}

void ProductPickerDialog::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is allowed, so the arrow keys on the number pad also move between rows.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Down) {
            moveFocus(1);
            return;
        }
        if (event->key() == Qt::Key_Up) {
            moveFocus(-1);
            return;
        }
    }
    KitDialog::keyPressEvent(event);
}

// Moves focus by `step` rows, where -1 means no row is focused. With no row focused, Down goes to
// row 0 and Up goes to the search field. With 3 rows and row 0 focused, Up gives -1 and returns to
// the search field; with row 2 focused, Down gives 3, which is past the end, so focus stays.
void ProductPickerDialog::moveFocus(int step)
{
    const int current = static_cast<int>(m_rows.indexOf(qobject_cast<Card*>(focusWidget())));
    const int next = current < 0 ? (step > 0 ? 0 : -1) : current + step;
    if (next < 0) {
        m_search->setFocus();
        return;
    }
    if (next >= m_rows.size())
        return;
    m_rows.at(next)->setFocus(Qt::TabFocusReason);
    m_scroll->ensureWidgetVisible(m_rows.at(next));
}

// Creates the dialog, waits for it to close and returns the chosen product only when it was
// accepted.
QCoro::Task<std::optional<Product>> ProductPickerDialog::pick(QWidget* parent, AppContext context)
{
    // The guarded pointer becomes null if the dialog is destroyed while running, for example along
    // with its parent.
    QPointer<ProductPickerDialog> dialog = new ProductPickerDialog(context, parent);
    auto running = Dialogs::run(dialog);
    const int result = co_await running;
    std::optional<Product> chosen;
    if (dialog) {
        if (result == QDialog::Accepted)
            chosen = dialog->chosen();
        dialog->hide();
        // Deletion is deferred so the dialog is not destroyed while it is still handling its own
        // events.
        dialog->deleteLater();
    }
    co_return chosen;
}
