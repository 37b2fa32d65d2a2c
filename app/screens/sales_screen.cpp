/*
 * The sales history screen: a search box over a list of sale summaries that m_pager reads page by
 * page and the LazyList builds only as rows come into view, each row opening the sale's receipt or
 * a return page. The pager holds the rows and calls back when a first page arrives, when more are
 * appended and when a read fails; rebuild then chooses which of the loading, empty, list or
 * problem views the stacked body shows. Typing restarts a single-shot timer, so a new search
 * starts only once the text has been still for kSearchDelayMs. Down, the arrows and Tab move focus
 * between the search box, the rows and their buttons. Opening a sale first reads its lines;
 * m_opening turns away further opens until the pushed page ends, and a return page that ends with
 * true reloads the rows shown in place.
 */
#include "screens/sales_screen.h"

#include "screens/failure_reason.h"
#include "screens/receipt_screen.h"
#include "screens/return_screen.h"
#include "services/data_problem.h"
#include "services/database_service.h"
#include "services/settings_service.h"
#include "utils/helpers.h"
#include "widgets/kit/card.h"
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
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

namespace
{

const QString kSearchHint = QStringLiteral("ابحث بالعميل أو رقم الفاتورة...");
const QString kPartlyReturned = QStringLiteral("مُرتَجع جزئيًا");
const QString kFullyReturned = QStringLiteral("مُرتَجع بالكامل");
const QString kViewTip = QStringLiteral("عرض الفاتورة");
const QString kReturnTip = QStringLiteral("إرجاع");
const QString kOpenFailed = QStringLiteral("تعذر فتح الفاتورة: ");

// The next page is read once a row this close to the end is built.
constexpr int kPrefetchRows = 15;
// A reload after a return reads the rows shown again, up to this many.
constexpr int kReloadCap = 10 * SalesScreen::kPageSize;

QString invoiceTitle(const Sale& sale)
{
    // A sale without an id shows as number 0.
    return QStringLiteral("فاتورة #") + QString::number(sale.id.value_or(0));
}

// Customer (or none), seller when known, and time, as the row's grey line.
QString subtitleOf(const SaleSummary& summary)
{
    // An empty customer name falls back to a fixed label.
    QString text = summary.customerName.isEmpty() ? QStringLiteral("بدون عميل") : summary.customerName;
    // The seller part is left out when the name is empty, so no separator is doubled.
    if (!summary.sale.sellerName.isEmpty())
        text += QStringLiteral(" • ") + summary.sale.sellerName;
    return text + QStringLiteral(" • ") + helpers::formatDateTime(summary.sale.createdAt);
}

TextLabel* elidedLabel(const QString& text, TextStyle style, TextColor color, QWidget* parent)
{
    auto* label = new TextLabel(text, style, color, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setElided(true);
    // The height is fixed to one line of the label's font.
    label->setFixedHeight(label->fontMetrics().height());
    return label;
}

// One sale of the history: receipt icon, number, payment method, refund
// badge, customer • seller • time, total and refunds, and the eye and return
// buttons. Enter opens the receipt; the arrows move to the next row.
class SaleRow : public Card
{
public:
    // Callbacks handed to each row: view opens the receipt, giveBack the return page, and move
    // shifts focus by step rows.
    struct Actions
    {
        std::function<void()> view;
        std::function<void()> giveBack;
        std::function<void(int step)> move;
    };

    // Only move is stored; view and giveBack are connected to the click signals here and not kept.
    SaleRow(const SaleSummary& summary, const QString& currency, Actions actions, QWidget* parent = nullptr)
        : Card(parent)
        , m_move(std::move(actions.move))
    {
        setObjectName(QStringLiteral("saleRow"));
        setPadding(12);
        setRadius(14);
        setClickable(true);
        // A click anywhere on the card does the same as the eye button.
        connect(this, &Card::clicked, this, actions.view);

        const AppTheme& theme = Kit::theme();
        const Sale& sale = summary.sale;
        const bool full = summary.fullyReturned;
        // A fully returned sale is never also partly returned; partly needs a positive returned
        // amount. For example, returnedAmount 5 on a sale not fully returned gives the partly
        // badge, and 0 gives no badge at all.
        const bool partly = !full && summary.returnedAmount > 0;
        const QString total = helpers::formatCurrency(sale.totalAmount, currency);
        const QString returned = QStringLiteral("مُرتَجع: -") + helpers::formatCurrency(summary.returnedAmount, currency);
        const QString subtitle = subtitleOf(summary);

        // The accessible description gives, in order, the payment method, the badge text, the grey
        // line, the total and the refund line, each part only when the row shows it.
        QStringList description{sale.paymentMethod};
        if (full || partly)
            description << (full ? kFullyReturned : kPartlyReturned);
        description << subtitle << total;
        if (summary.returnedAmount > 0)
            description << returned;
        setAccessibleName(invoiceTitle(sale));
        setAccessibleDescription(description.join(QStringLiteral("، ")));

        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        contentLayout()->addLayout(row);

        auto* icon = new IconView(QStringLiteral("receipt"), 22, theme.highlight(), this);
        icon->setObjectName(QStringLiteral("saleIcon"));
        icon->setTile(44, 0.12, 12);
        row->addWidget(icon);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        row->addLayout(texts, 1);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        auto* title = new TextLabel(invoiceTitle(sale), TextStyle::TitleSmall, TextColor::Role::TextPrimary, this);
        title->setObjectName(QStringLiteral("saleTitle"));
        top->addWidget(title);
        auto* method = new StatusPill(sale.paymentMethod, theme.highlight(), this);
        method->setObjectName(QStringLiteral("methodChip"));
        method->setDense(true);
        top->addWidget(method);
        if (full || partly) {
            auto* badge =
                new StatusPill(full ? kFullyReturned : kPartlyReturned, full ? theme.danger() : theme.lowStock(), this);
            badge->setObjectName(QStringLiteral("returnBadge"));
            badge->setDense(true);
            badge->setBold(true);
            top->addWidget(badge);
        }
        top->addStretch(1);
        texts->addLayout(top);
        auto* details = elidedLabel(subtitle, TextStyle::BodySmall, TextColor::Role::TextSecondary, this);
        details->setObjectName(QStringLiteral("saleDetails"));
        texts->addWidget(details);

        auto* money = new QVBoxLayout;
        money->setSpacing(2);
        money->addStretch(1);
        auto* totalLabel = new TextLabel(total, TextStyle::TitleSmall, TextColor::Role::TextPrimary, this);
        totalLabel->setObjectName(QStringLiteral("saleTotal"));
        totalLabel->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        money->addWidget(totalLabel);
        if (summary.returnedAmount > 0) {
            auto* refund = new TextLabel(returned, TextStyle::BodySmall, TextColor::Role::Danger, this);
            refund->setObjectName(QStringLiteral("returnedAmount"));
            refund->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
            money->addWidget(refund);
        }
        money->addStretch(1);
        row->addLayout(money);

        m_view = new IconButton(QStringLiteral("visibility"), kViewTip, this);
        m_view->setObjectName(QStringLiteral("viewButton"));
        m_view->setColor(theme.highlight());
        connect(m_view, &QAbstractButton::clicked, this, actions.view);
        row->addWidget(m_view);
        m_giveBack = new IconButton(QStringLiteral("assignment_return"), kReturnTip, this);
        m_giveBack->setObjectName(QStringLiteral("returnButton"));
        m_giveBack->setColor(full ? theme.palette().textMuted : theme.lowStock());
        // A fully returned sale cannot be returned again; disabling the button also drops it from
        // stops().
        m_giveBack->setEnabled(!full);
        connect(m_giveBack, &QAbstractButton::clicked, this, actions.giveBack);
        row->addWidget(m_giveBack);
    }

    // The row, then its buttons that take focus, in Tab order.
    QList<QWidget*> stops()
    {
        QList<QWidget*> result{this, m_view};
        // A disabled return button is skipped, so Tab never lands on it.
        if (m_giveBack->isEnabled())
            result << m_giveBack;
        return result;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only bare Up and Down are taken here; any other key, or these with a modifier, goes to
        // the card's own handling.
        if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            m_move(event->key() == Qt::Key_Up ? -1 : 1);
            event->accept();
            return;
        }
        Card::keyPressEvent(event);
    }

private:
    std::function<void(int)> m_move;
    IconButton* m_view = nullptr;
    IconButton* m_giveBack = nullptr;
};

SaleRow* rowContaining(QWidget* widget)
{
    // Walks up from the widget through its parents, so focus on the eye or return button still
    // finds its row; null for a null widget or one outside every row.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* row = dynamic_cast<SaleRow*>(w))
            return row;
    }
    return nullptr;
}

// Sends Down from the search box to the first row.
class SearchKeys : public QObject
{
public:
    SearchKeys(std::function<void()> down, QObject* parent)
        : QObject(parent)
        , m_down(std::move(down))
    { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Returning true keeps the Down key from the line edit; every other key passes on
            // unchanged.
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
                m_down();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_down;
};

} // namespace

SalesScreen::SalesScreen(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_pager(
          this, kPageSize, kPrefetchRows, [](const SaleSummary& row) { return SalePageKey::of(row.sale); },
          [this](std::optional<SalePageKey> after, int limit) {
              // m_query is read when each page read starts, so the reads follow the search text in
              // force at that moment.
              return m_context.db.getSalesPage(m_query, after, limit);
          },
          {.firstPage = [this](bool keepScroll) { showFirstPage(keepScroll); },
           .appended = [this] { m_list->setCount(static_cast<int>(m_pager.rows().size())); },
           .failed =
               [this](const std::exception& e) {
                   screens::logFailure(e, "reading the sales history");
                   // The problem view is set to the kind of failure before rebuild, which shows it
                   // because the pager now reports a failure.
                   m_problemState->setProblem(classifyDataProblem(e));
                   rebuild();
               },
           // The rows already shown stay; the next scroll near the end tries again.
           .moreFailed = [](const std::exception& e) { screens::logFailure(e, "reading more of the sales history"); }})
{
    setObjectName(QStringLiteral("sales_screen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("page", true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* header = new SectionHeader(QStringLiteral("المبيعات"), QStringLiteral("الفواتير والمرتجعات"), this);
    header->setObjectName(QStringLiteral("salesHeader"));
    m_search = new SearchField(kSearchHint, this);
    m_search->setObjectName(QStringLiteral("salesSearch"));
    m_search->setFixedWidth(320);
    m_search->setToolTip(kSearchHint + QStringLiteral(" (Ctrl+F / F3)"));
    m_search->lineEdit()->setAccessibleName(kSearchHint);
    m_search->lineEdit()->setToolTip(m_search->toolTip());
    // The history's query takes up to 200 characters of search text.
    m_search->lineEdit()->setMaxLength(200);
    // The filter is owned by the screen; focusRow(0) does nothing unless the list is showing and
    // holds rows.
    m_search->lineEdit()->installEventFilter(new SearchKeys([this] { focusRow(0); }, this));
    header->addAction(m_search);
    layout->addWidget(header);

    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(kSearchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &SalesScreen::onSearchEdited);
    // Each edit restarts the timer, so a burst of typing leads to one search; clearing and Enter
    // below stop the timer and search at once.
    connect(m_search, &TextField::textChanged, m_searchTimer, qOverload<>(&QTimer::start));
    connect(m_search, &TextField::cleared, this, [this] {
        m_searchTimer->stop();
        onSearchEdited();
    });
    connect(m_search, &TextField::returnPressed, this, [this] {
        m_searchTimer->stop();
        onSearchEdited();
    });

    m_body = new QStackedWidget(this);
    m_loadingState = new LoadingState(m_body);
    m_emptyState =
        new EmptyState(QStringLiteral("receipt_long"), QStringLiteral("لا توجد مبيعات بعد"), QString(), m_body);
    m_emptyState->setObjectName(QStringLiteral("salesEmpty"));
    m_list = new LazyList(m_body);
    m_list->setObjectName(QStringLiteral("salesList"));
    m_list->setRowHeight(kRowHeight);
    m_list->setSpacing(10);
    // The rows take focus, not the list around them.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFactory([this](int index) { return buildRow(index); });
    m_problemState = new ProblemState(DataProblem::Other, m_body);
    m_body->addWidget(m_loadingState);
    m_body->addWidget(m_emptyState);
    m_body->addWidget(m_list);
    m_body->addWidget(m_problemState);
    layout->addWidget(m_body, 1);
    connect(m_problemState, &ProblemState::retryRequested, this, [this] {
        // The generation returned by restart is handed to readFirstPage; rebuild runs in between
        // so the body shows the pager's new state.
        const quint64 generation = m_pager.restart(true);
        rebuild();
        m_pager.readFirstPage(generation, 0, false);
    });

    for (const QKeySequence& key : {QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)}) {
        auto* shortcut = new QShortcut(key, this);
        // The shortcuts fire only while focus is inside this screen.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { focusSearch(); });
    }

    // The rows take the state colours of the look and the currency word in force.
    Kit::onThemeChanged(this, [this] { m_list->reload(); });
    connect(&m_context.settings, &SettingsService::changed, this, [this] { m_list->reload(); });
    // A restored file holds other sales: read the history from its start.
    connect(&m_context.db, &DatabaseService::restored, this, [this] { loadSales(); });

    // rebuild runs first so the body shows a view before the first read answers.
    rebuild();
    loadSales();
}

SalesScreen::~SalesScreen() = default;

void SalesScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the screen shows, the search box takes focus with its text selected, so typing
    // replaces the last search.
    focusSearch();
}

void SalesScreen::focusSearch()
{
    // Does nothing while the screen is hidden.
    if (!isVisible())
        return;
    m_search->setFocus();
    m_search->lineEdit()->selectAll();
}

QCoro::Task<void> SalesScreen::loadSales()
{
    return m_pager.reload();
}

QCoro::Task<void> SalesScreen::reloadInPlace()
{
    // qBound keeps the count between one page and kReloadCap: with no rows it reads one page, with
    // three pages of rows it reads all of them, and past ten pages it stops at ten.
    const int limit = qBound(kPageSize, static_cast<int>(m_pager.rows().size()), kReloadCap);
    auto reading = m_pager.reload(limit, true);
    co_await reading;
}

void SalesScreen::showFirstPage(bool keepScroll)
{
    // The scroll position is taken before rebuild sets the list's count again.
    const int scroll = m_list->verticalScrollBar()->value();
    rebuild();
    m_list->verticalScrollBar()->setValue(keepScroll ? scroll : 0);
}

QCoro::Task<void> SalesScreen::loadMoreSales()
{
    return m_pager.loadMore();
}

void SalesScreen::onSearchEdited()
{
    const QString text = m_search->text().trimmed();
    // The text is trimmed first, so added spaces or Enter on the same text start no new read.
    if (text == m_query)
        return;
    m_query = text;
    loadSales();
}

void SalesScreen::rebuild()
{
    const LoadView view = showLoadView(m_body, {m_problemState, m_loadingState, m_emptyState, m_list},
                                       m_pager.hasFailed(), m_pager.isLoading(), m_pager.rows().isEmpty());
    // While loading, the list's count is left untouched; it becomes the number of rows held on the
    // list view and zero on the empty or problem view.
    if (view != LoadView::Loading)
        m_list->setCount(view == LoadView::List ? static_cast<int>(m_pager.rows().size()) : 0);
}

QWidget* SalesScreen::buildRow(int index)
{
    // An index outside the rows held gives no widget.
    if (index < 0 || index >= m_pager.rows().size())
        return nullptr;
    // Tells the pager which row was built, so it can read the next page once a row within
    // kPrefetchRows of the end appears.
    m_pager.rowBuilt(index);
    // The summary is copied and the sale captured by value, so the row's actions keep their sale
    // whatever later happens to the pager's list.
    const SaleSummary summary = m_pager.rows().at(index);
    SaleRow::Actions actions;
    actions.view = [this, sale = summary.sale] { openReceipt(sale); };
    actions.giveBack = [this, sale = summary.sale] { openReturn(sale); };
    // focusRow drops an index out of range, so Up on the first row and Down on the last do
    // nothing.
    actions.move = [this, index](int step) { focusRow(index + step); };
    auto* row = new SaleRow(summary, m_context.settings.get(settings::kCurrency), actions);
    // rowIndexOf reads this property back.
    row->setProperty("saleIndex", index);
    return row;
}

int SalesScreen::rowIndexOf(const QWidget* widget) const
{
    bool ok = false;
    // A null widget, or one without the property, gives -1.
    const int index = widget ? widget->property("saleIndex").toInt(&ok) : -1;
    return ok ? index : -1;
}

void SalesScreen::focusRow(int index)
{
    // Focus moves only while the list is the view shown.
    if (index < 0 || index >= m_list->count() || m_body->currentWidget() != m_list)
        return;
    // The row is scrolled into view first so it gets built; if itemWidget still gives null,
    // nothing takes focus.
    m_list->ensureIndexVisible(index);
    if (QWidget* row = m_list->itemWidget(index))
        row->setFocus(Qt::TabFocusReason);
}

bool SalesScreen::focusNextPrevChild(bool next)
{
    // The rows are built as they scroll into view, so Qt's own chain does not
    // follow their order: Tab walks row, eye, return, then the next row.
    QWidget* focused = focusWidget();
    if (focused && m_search->isAncestorOf(focused)) {
        // Tab from the search box goes to the first of the rows built, not always row 0.
        if (next && m_body->currentWidget() == m_list && m_list->count() > 0) {
            const QList<int> built = m_list->builtIndexes();
            focusRow(built.isEmpty() ? 0 : built.first());
            return true;
        }
        return QWidget::focusNextPrevChild(next);
    }
    SaleRow* row = rowContaining(focused);
    if (!row)
        return QWidget::focusNextPrevChild(next);
    const QList<QWidget*> stops = row->stops();
    const int at = static_cast<int>(stops.indexOf(focused));
    const int index = rowIndexOf(row);
    // Within a row, Tab and Shift+Tab step along its stops.
    if (next && at >= 0 && at + 1 < stops.size()) {
        stops.at(at + 1)->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (!next && at > 0) {
        stops.at(at - 1)->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    // Tab past a row's last stop goes to the next row.
    if (next && index + 1 < m_list->count()) {
        focusRow(index + 1);
        return true;
    }
    if (!next && index > 0) {
        m_list->ensureIndexVisible(index - 1);
        // Shift+Tab from a row's first stop goes to the last stop of the previous row, the return
        // button or the eye.
        if (auto* previous = dynamic_cast<SaleRow*>(m_list->itemWidget(index - 1))) {
            previous->stops().last()->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    // Shift+Tab from the first row goes back to the search box.
    if (!next && index == 0) {
        focusSearch();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

QCoro::Task<std::optional<QList<SaleItem>>> SalesScreen::linesToOpen(Sale sale)
{
    // Gives none while a page is already opening, for a sale without an id, on a failed read, or
    // when the screen is destroyed during the read.
    if (m_opening || !sale.id)
        co_return std::nullopt;
    QPointer<SalesScreen> self(this);
    DatabaseService& db = m_context.db;
    // Until the page it opens has ended, further taps are ignored.
    m_opening = true;
    try {
        auto reading = db.getSaleItems(*sale.id);
        QList<SaleItem> items = co_await reading;
        // The QPointer tells whether the screen survived the await before any member is touched.
        if (!self)
            co_return std::nullopt;
        co_return items;
    } catch (const std::exception& e) {
        // The reason is built before the self check because it needs nothing from the screen.
        const QString reason = screens::reasonInArabic(e, "reading a sale's lines");
        if (self) {
            m_opening = false;
            showMessage(this, kOpenFailed + reason);
        }
    }
    co_return std::nullopt;
}

QCoro::Task<void> SalesScreen::openReceipt(Sale sale)
{
    QPointer<SalesScreen> self(this);
    auto reading = linesToOpen(sale);
    const std::optional<QList<SaleItem>> items = co_await reading;
    if (!self || !items)
        co_return;
    auto pushed = PageStack::push(this, new ReceiptScreen(m_context, sale, *items));
    // The push is awaited until the receipt page ends.
    co_await pushed;
    if (!self)
        co_return;
    // The guard is lifted only once the receipt page has closed.
    m_opening = false;
}

QCoro::Task<void> SalesScreen::openReturn(Sale sale)
{
    QPointer<SalesScreen> self(this);
    auto reading = linesToOpen(sale);
    const std::optional<QList<SaleItem>> items = co_await reading;
    if (!self || !items)
        co_return;
    auto pushed = PageStack::push(this, new ReturnScreen(m_context, sale, *items));
    const std::optional<bool> result = co_await pushed;
    if (!self)
        co_return;
    m_opening = false;
    // Only a true result reloads; false or no result leaves the list as it is.
    if (result != std::optional<bool>(true))
        co_return;
    // The rows shown are read again, so their refund amounts and badges follow the return.
    auto reloading = reloadInPlace();
    co_await reloading;
}
