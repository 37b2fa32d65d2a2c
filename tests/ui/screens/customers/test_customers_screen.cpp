// The customers screen and the customer form driven as a user would, against
// a real temporary database.
#include "core/db/areas/data_areas.h"
#include "core/db/database_service.h"
#include "core/settings/settings_service.h"
#include "support/demo_customers.h"
#include "support/screen_harness.h"
#include "ui/kit/avatar.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card_grid.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/search_delay.h"
#include "ui/kit/search_field.h"
#include "ui/kit/status_pill.h"
#include "ui/kit/text_field.h"
#include "ui/screens/customers/customer_form_screen.h"
#include "ui/screens/customers/customer_history_screen.h"
#include "ui/screens/customers/customers_screen.h"
#include "ui/screens/customers/debt_payment_dialog.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// Each test slot gets a fresh harness and the demo customers through init, and a fresh screen that
// has finished its first load. Slots that show a dialog install a hook through
// Dialogs::setOpenedHook before the action that opens it. The hook then acts on the open dialog as
// a user would.
class TestCustomersScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;
    // Ids of the demo customers; m_ids.owing is the customer named Ahmed Hassan, whose debts and
    // sales the payment and deletion tests check in the database.
    demo::Customers m_ids;
    CustomersScreen* m_screen = nullptr;

    // Builds the screen on the shared context, shows it through the harness and waits until its
    // first load has ended, so every test starts from loaded cards.
    void openScreen()
    {
        m_screen = new CustomersScreen(ScreenHarness::context());
        m_harness->show(m_screen);
        QTRY_VERIFY(!m_screen->isLoading());
    }

    // The built card of the customer with this name; nullptr when none shows.
    QWidget* cardOf(const QString& name)
    {
        // A hidden grid means the screen shows something else, such as the empty state when a
        // search matches nobody, so no card can be found.
        CardGrid* grid = m_screen->grid();
        if (!grid->isVisible())
            return nullptr;
        // Only cards the grid has already built are searched; a customer far down the list returns
        // nullptr until ensureIndexVisible or scrolling builds its card.
        for (int index : grid->builtIndexes()) {
            QWidget* card = grid->itemWidget(index);
            // Cards are matched by accessible name, so an empty name finds the card of the
            // customer without a name.
            if (card && card->accessibleName() == name)
                return card;
        }
        return nullptr;
    }

    // The debt badge of a customer's card; empty when none shows.
    QString badgeOf(const QString& name)
    {
        // A card without a debt has no badge child at all, so both a missing card and a missing
        // badge give the empty string.
        QWidget* card = cardOf(name);
        auto* badge = card ? card->findChild<StatusPill*>(QStringLiteral("debtBadge")) : nullptr;
        return badge ? badge->text() : QString();
    }

    // Names in the order the screen holds them, read from its loaded summaries rather than from
    // the built widgets, so cards not yet built still count.
    QStringList shownNames() const
    {
        QStringList names;
        for (const CustomerSummary& shown : m_screen->shownCustomers())
            names << shown.customer.name;
        return names;
    }

    // Types `text` into the search box and waits until the list is asked for it.
    void searchFor(const QString& text)
    {
        // The screen applies the search after a delay; waiting until its query equals the
        // normalized text makes later checks see the filtered list. For empty text that is the
        // normalized empty query.
        typeSearch(text);
        QTRY_COMPARE(m_screen->query(), SearchDelay::normalized(text));
    }

    // Scrolls the grid to its end until no page is left to read.
    void scrollToTheEnd()
    {
        // Each round jumps the scroll bar to its maximum and waits until more customers are shown
        // or none are left to read. The guard of 50 rounds stops a screen that never finishes from
        // hanging the test.
        CardGrid* grid = m_screen->grid();
        for (int guard = 0; guard < 50 && m_screen->hasMoreCustomers(); ++guard) {
            const int before = static_cast<int>(m_screen->shownCustomers().size());
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
            QTRY_VERIFY(m_screen->shownCustomers().size() > before || !m_screen->hasMoreCustomers());
        }
    }

    void typeSearch(const QString& text)
    {
        QLineEdit* line = m_screen->searchField()->lineEdit();
        // Clearing first makes the field hold exactly `text`, whatever an earlier search left in
        // it.
        line->clear();
        // Typed key by key where the test keyboard has the keys (Latin), else entered at once.
        bool latin = true;
        for (QChar c : text)
            latin = latin && c.unicode() < 0x80;
        if (latin)
            QTest::keyClicks(line, text);
        else
            line->insert(text);
    }

    template <typename T>
    T* topPage()
    {
        // The page on top of the window's page stack, cast to T; nullptr when another page type or
        // no page is on top. The tests use it to see whether the form or the history screen is
        // open.
        return qobject_cast<T*>(PageStack::topPage(m_harness->window()));
    }

    double remainingOf(qint64 customerId, const QString& order)
    {
        // `order` is spliced into the SQL as "ASC" or "DESC", so this reads the remaining amount
        // of the customer's oldest or newest debt by created_at.
        return m_harness->db()
            .scalar(QStringLiteral("SELECT remaining FROM debts WHERE customer_id = ? ORDER BY created_at ") + order
                        + QStringLiteral(" LIMIT 1"),
                    {customerId})
            .toDouble();
    }

private Q_SLOTS:
    void init()
    {
        // A new harness and newly filled demo customers for every test, so writes made by one test
        // never reach the next.
        m_harness = std::make_unique<ScreenHarness>();
        m_ids = demo::fillDemoCustomers();
        openScreen();
    }

    void cleanup()
    {
        // The screen pointer is cleared and the harness released after every test.
        m_screen = nullptr;
        m_harness.reset();
    }

    void cardsShowNamesPhonesAndDebts()
    {
        // The demo data shows four customers, among them one without a name.
        QCOMPARE(shownNames().size(), 4);
        QWidget* owing = cardOf(QStringLiteral("Ahmed Hassan"));
        QVERIFY(owing);
        QCOMPARE(owing->findChild<QLabel*>(QStringLiteral("customerPhone"))->text(), QStringLiteral("0100 555 1234"));
        QCOMPARE(owing->findChild<QLabel*>(QStringLiteral("customerAddress"))->text(),
                 QStringLiteral("المعادي، القاهرة"));
        // What is owed, to the cent.
        QCOMPARE(owing->findChild<StatusPill*>(QStringLiteral("debtBadge"))->text(), QStringLiteral("دين: 149.50 ج.م"));
        QVERIFY(owing->findChild<KitButton*>(QStringLiteral("payLink")));

        // All debts paid: no badge and no payment link.
        QWidget* settled = cardOf(QStringLiteral("سارة محمود"));
        QVERIFY(settled);
        QVERIFY(!settled->findChild<StatusPill*>(QStringLiteral("debtBadge")));
        QVERIFY(!settled->findChild<KitButton*>(QStringLiteral("payLink")));
        // A customer without a phone gets no phone label at all, not an empty one.
        QVERIFY(!cardOf(QStringLiteral("منى علي"))->findChild<QLabel*>(QStringLiteral("customerPhone")));

        QWidget* nameless = cardOf(QString());
        QVERIFY(nameless);
        // The avatar of the nameless card falls back to "?".
        QCOMPARE(nameless->findChild<Avatar*>(QStringLiteral("customerAvatar"))->accessibleName(), QStringLiteral("?"));
        m_harness->screenshot(QStringLiteral("customers_light"));
        // The same screen is captured in the dark look and then switched back, so later tests run
        // in the light look.
        ScreenHarness::applyLook(true);
        m_harness->screenshot(QStringLiteral("customers_dark"));
        ScreenHarness::applyLook(false);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString ahmed = QStringLiteral("Ahmed Hassan");
        // Expected lists are in the screen's order: the nameless customer comes first, then Ahmed
        // Hassan and the two Arabic names.
        QTest::newRow("empty shows everyone")
            << QString() << QStringList{QString(), ahmed, QStringLiteral("سارة محمود"), QStringLiteral("منى علي")};
        QTest::newRow("name in other letter case") << QStringLiteral("AHMED") << QStringList{ahmed};
        QTest::newRow("arabic name part") << QStringLiteral("سارة") << QStringList{QStringLiteral("سارة محمود")};
        // The phone is matched as stored with its spaces, so "555 12" finds "0100 555 1234".
        QTest::newRow("phone as typed") << QStringLiteral("555 12") << QStringList{ahmed};
        // "0100555" finds nobody because the stored phone keeps its spaces and the query does not
        // drop them.
        QTest::newRow("phone is not trimmed") << QStringLiteral("0100555") << QStringList{};
        // Leading and trailing spaces are dropped from the query, so this finds the same customer
        // as "ahmed".
        QTest::newRow("spaces around are left out") << QStringLiteral("  ahmed ") << QStringList{ahmed};
        QTest::newRow("no match") << QStringLiteral("zzz") << QStringList{};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        searchFor(text);
        QTRY_COMPARE(shownNames(), expected);
        // Zero matches show the empty-state widget in place of the grid. Any match shows the grid
        // with exactly as many items as expected names.
        if (expected.isEmpty()) {
            QVERIFY(m_screen->findChild<QWidget*>(QStringLiteral("customersEmpty"))->isVisible());
        } else {
            QVERIFY(m_screen->grid()->isVisible());
            QCOMPARE(m_screen->grid()->count(), expected.size());
        }
    }

    void clearButtonShowsEveryoneAgain()
    {
        searchFor(QStringLiteral("zzz"));
        QTRY_COMPARE(shownNames().size(), 0);
        // Clearing the field is enough to bring back all four customers, without a new load from
        // the test.
        m_screen->searchField()->clear();
        QTRY_COMPARE(shownNames().size(), 4);
    }

    void paymentAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        // Each refused row expects one of two messages: one for input that is not a positive
        // number, one for an amount above the balance.
        QTest::addColumn<QString>("refusal"); // empty: the amount is paid
        const QString notANumber = QStringLiteral("أدخل مبلغًا صحيحًا");
        const QString tooMuch = QStringLiteral("المبلغ أكبر من الدين المستحق");
        QTest::newRow("not a number") << QStringLiteral("abc") << notANumber;
        QTest::newRow("empty") << QString() << notANumber;
        QTest::newRow("zero") << QStringLiteral("0") << notANumber;
        QTest::newRow("negative") << QStringLiteral("-5") << notANumber;
        // 149.51 is one cent above the 149.50 owed, which shows the balance is compared to the
        // cent.
        QTest::newRow("a cent above the balance") << QStringLiteral("149.51") << tooMuch;
        QTest::newRow("ascii with spaces") << QStringLiteral(" 120 ") << QString();
        QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662\u0660") << QString();
        QTest::newRow("extended digits, arabic separator")
            << QStringLiteral("\u06F1\u06F2\u06F0\u066B\u06F0") << QString();
    }

    void paymentAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QStringList seen;
        QString shownRefusal;
        // The hook runs once the payment dialog opens. It records the title, the remaining label
        // and the prefilled amount, types the row's amount and confirms. On a refusal it reads the
        // message while the dialog is still open and then cancels it.
        Dialogs::setOpenedHook([&](QDialog* dialog) {
            auto* payment = qobject_cast<DebtPaymentDialog*>(dialog);
            QVERIFY(payment);
            seen << payment->title() << payment->findChild<QLabel*>(QStringLiteral("remainingLabel"))->text()
                 << payment->amountField()->text();
            payment->amountField()->setText(typed);
            QTest::mouseClick(payment->findChild<KitButton*>(QStringLiteral("confirmPaymentButton")), Qt::LeftButton);
            if (refusal.isEmpty())
                return;
            // A refused amount keeps the dialog open so the user can correct it.
            QVERIFY(payment->isVisible());
            shownRefusal = payment->amountField()->validationMessage();
            QTest::mouseClick(payment->findChild<KitButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        });
        QWidget* card = cardOf(QStringLiteral("Ahmed Hassan"));
        QTest::mouseClick(card->findChild<KitButton*>(QStringLiteral("payLink")), Qt::LeftButton);
        // The exact balance to the cent is offered, not a rounded one.
        QTRY_COMPARE(seen,
                     (QStringList{QStringLiteral("سداد دين - Ahmed Hassan"), QStringLiteral("المتبقي: 149.50"),
                                  QStringLiteral("149.50")}));
        if (!refusal.isEmpty()) {
            QTRY_COMPARE(shownRefusal, refusal);
            // After a refusal the payment table keeps its single demo row and no status message
            // appears, so nothing was stored.
            QCOMPARE(m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM debt_payments")).toInt(), 1);
            QCOMPARE(m_harness->message(), QString());
            return;
        }
        QTRY_COMPARE(m_harness->message(), QStringLiteral("تم تسجيل السداد"));
        // 120 closes the older debt of 100 and takes 20 off the newer 49.5.
        QCOMPARE(remainingOf(m_ids.owing, QStringLiteral("ASC")), 0.0);
        QCOMPARE(remainingOf(m_ids.owing, QStringLiteral("DESC")), 29.5);
        // The count rises from 1 to 3: the one payment of 120 adds two rows because it touches
        // both debts.
        QCOMPARE(m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM debt_payments")).toInt(), 3);
        // The badge follows the database: 149.50 - 120 = 29.50.
        QTRY_COMPARE(badgeOf(QStringLiteral("Ahmed Hassan")), QStringLiteral("دين: 29.50 ج.م"));
    }

    void staleBalanceCannotBeOverpaid()
    {
        // 100 is paid elsewhere after the cards were read: the card still offers 149.50.
        auto paying = DataAreas::shared().ledger.payCustomerDebt(m_ids.owing, 100);
        // The 100 is paid through the ledger without reloading the screen. The screen's summaries
        // are stale: the balance is now 149.50 - 100 = 49.50, but the card still shows 149.50.
        awaitResult(std::move(paying));
        QString refusal;
        QString remaining;
        bool stillOpen = false;
        Dialogs::setOpenedHook([&](QDialog* dialog) {
            auto* payment = qobject_cast<DebtPaymentDialog*>(dialog);
            // The confirm click uses the prefilled 149.50, which exceeds the fresh balance of
            // 49.50.
            QTest::mouseClick(payment->findChild<KitButton*>(QStringLiteral("confirmPaymentButton")), Qt::LeftButton);
            QTRY_VERIFY(!payment->amountField()->validationMessage().isEmpty());
            refusal = payment->amountField()->validationMessage();
            // The remaining label is read after the refusal and already shows the fresh 49.50, so
            // the dialog has re-read the balance.
            remaining = payment->findChild<QLabel*>(QStringLiteral("remainingLabel"))->text();
            stillOpen = payment->isVisible();
            QTest::mouseClick(payment->findChild<KitButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        });
        // Index 1 is Ahmed Hassan, because the nameless customer sorts first. payDebt is awaited
        // directly because the hook closes the dialog.
        auto asking = m_screen->payDebt(m_screen->shownCustomers().at(1));
        QCoro::waitFor(asking);
        QCOMPARE(refusal, QStringLiteral("المبلغ أكبر من الدين المستحق"));
        QCOMPARE(remaining, QStringLiteral("المتبقي: 49.50"));
        QVERIFY(stillOpen);
        // Nothing of the refused payment was stored.
        QCOMPARE(m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM debt_payments")).toInt(), 2);
        QCOMPARE(m_harness->db()
                     .scalar(QStringLiteral("SELECT SUM(remaining) FROM debts WHERE customer_id = ?"), {m_ids.owing})
                     .toDouble(),
                 49.5);
    }

    // Badges show what is owed to the cent; a leftover below half a cent
    // (older files hold such) is paid and shows none.
    void badgesShowTheCentsOwed()
    {
        // Each case names a new customer, the amount it owes and the badge expected; an empty
        // badge means no badge and no pay link.
        const struct
        {
            const char* name;
            double owed;
            const char* badge;
        } cases[] = {
            {"Basma", 21304.17, "دين: 21304.17 ج.م"},
            {"Dina", 0.5, "دين: 0.50 ج.م"},
            {"Farid", 0.01, "دين: 0.01 ج.م"},
            {"Gamal", 0.004, ""},
        };
        for (const auto& c : cases) {
            const qint64 id = demo::addCustomer(QString::fromUtf8(c.name));
            // A credit sale of 30000 gives the customer a debt row, and the UPDATE then sets its
            // amount and remaining to the case's value. With 0.004 the badge is dropped because
            // the leftover is below half a cent.
            demo::addSale(id, 30000, QDateTime::currentDateTime(), QStringLiteral("آجل"), 1);
            m_harness->db().rows(QStringLiteral("UPDATE debts SET remaining = ?, amount = ? WHERE customer_id = ?"),
                                 {c.owed, c.owed, id});
        }
        // The screen is reloaded by hand because the rows were added behind its back.
        QCoro::waitFor(m_screen->loadCustomers());
        for (const auto& c : cases) {
            const QString name = QString::fromUtf8(c.name);
            const int index = static_cast<int>(shownNames().indexOf(name));
            QVERIFY2(index >= 0, c.name);
            // Cards are built lazily, so the grid is scrolled to the customer and the test waits
            // until its card exists before reading the badge.
            m_screen->grid()->ensureIndexVisible(index);
            QTRY_VERIFY2(cardOf(name), c.name);
            QCOMPARE(badgeOf(name), QString::fromUtf8(c.badge));
            const QWidget* card = cardOf(name);
            // A pay link is expected exactly when the badge text is non-empty; `*c.badge != 0`
            // tests for an empty C string.
            QCOMPARE(card->findChild<KitButton*>(QStringLiteral("payLink")) != nullptr, *c.badge != 0);
        }
    }

    void paymentInTheHistoryShowsOnTheCardAfterwards()
    {
        // The hook pays 100 in whatever payment dialog opens, here the one opened from the history
        // screen.
        Dialogs::setOpenedHook([](QDialog* dialog) {
            auto* payment = qobject_cast<DebtPaymentDialog*>(dialog);
            payment->amountField()->setText(QStringLiteral("100"));
            QTest::mouseClick(payment->findChild<KitButton*>(QStringLiteral("confirmPaymentButton")), Qt::LeftButton);
        });
        // Clicking the card itself, not one of its buttons, opens the customer's history screen.
        QTest::mouseClick(cardOf(QStringLiteral("Ahmed Hassan")), Qt::LeftButton);
        QTRY_VERIFY(topPage<CustomerHistoryScreen>() && !topPage<CustomerHistoryScreen>()->isLoading());
        auto* history = topPage<CustomerHistoryScreen>();
        QTest::mouseClick(history->findChild<KitButton*>(QStringLiteral("payDebtButton")), Qt::LeftButton);
        QTRY_COMPARE(m_harness->message(), QStringLiteral("تم تسجيل السداد"));
        history->goBack();
        // After going back the card shows 149.50 - 100 = 49.50 without the test reloading, so the
        // customers screen picks up a payment made on another page.
        QTRY_COMPARE(badgeOf(QStringLiteral("Ahmed Hassan")), QStringLiteral("دين: 49.50 ج.م"));
        QCOMPARE(m_screen->shownCustomers().at(1).balance, 49.5);
    }

    void cancelledPaymentStoresNothing()
    {
        Dialogs::setOpenedHook([](QDialog* dialog) {
            // The hook only presses cancel, without touching the amount.
            QTest::mouseClick(dialog->findChild<KitButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        });
        auto paying = m_screen->payDebt(m_screen->shownCustomers().at(1));
        QCoro::waitFor(paying);
        // Only the demo payment row remains and no message is shown.
        QCOMPARE(m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM debt_payments")).toInt(), 1);
        QCOMPARE(m_harness->message(), QString());
    }

    void deletionNamesAnOpenDebt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("question");
        QTest::newRow("owing") << QStringLiteral("Ahmed Hassan")
                               << QStringLiteral("هل أنت متأكد من حذف \"Ahmed Hassan\"؟\nعلى هذا العميل دين بقيمة "
                                                 "149.50 ج.م. حذفه يخفي هذا الدين نهائيًا.");
        QTest::newRow("paid off") << QStringLiteral("سارة محمود")
                                  << QStringLiteral("هل أنت متأكد من حذف \"سارة محمود\"؟");
    }

    void deletionNamesAnOpenDebt()
    {
        QFETCH(QString, name);
        QFETCH(QString, question);
        // The currency setting is fixed first because the question for an owing customer prints
        // the amount with it.
        SettingsService::instance().set(settings::kCurrency, QStringLiteral("ج.م"));
        QString asked;
        Dialogs::setOpenedHook([&](QDialog* dialog) {
            // The question is found as the label starting with its first word, since the dialog
            // holds other labels too.
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->text().startsWith(QStringLiteral("هل")))
                    asked = label->text();
            }
            QTest::mouseClick(dialog->findChild<KitButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        });
        QTest::mouseClick(cardOf(name)->findChild<IconButton*>(QStringLiteral("deleteButton")), Qt::LeftButton);
        QTRY_COMPARE(asked, question);
    }

    void deletionAsksAndKeepsSales()
    {
        QString question;
        Dialogs::setOpenedHook([&](QDialog* dialog) {
            // The hook also checks the dialog's accessible name, so it fails on any other dialog.
            QCOMPARE(dialog->accessibleName(), QStringLiteral("حذف العميل"));
            const auto labels = dialog->findChildren<QLabel*>();
            for (QLabel* label : labels) {
                if (label->text().startsWith(QStringLiteral("هل")))
                    question = label->text();
            }
            QTest::mouseClick(dialog->findChild<KitButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        });
        QWidget* card = cardOf(QStringLiteral("Ahmed Hassan"));
        QTest::mouseClick(card->findChild<IconButton*>(QStringLiteral("deleteButton")), Qt::LeftButton);
        QTRY_VERIFY(question.startsWith(QStringLiteral("هل أنت متأكد من حذف \"Ahmed Hassan\"؟")));
        // The cancelled dialog is settled before the count check, which must still find all four
        // customers.
        settle();
        QCOMPARE(m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 4);

        // The hook is removed and the next confirmation answered as confirmed, so the second
        // delete click goes through without showing the dialog to a hook.
        Dialogs::setOpenedHook({});
        Dialogs::setNextAnswer(ConfirmDialog::Confirmed);
        QTest::mouseClick(
            cardOf(QStringLiteral("Ahmed Hassan"))->findChild<IconButton*>(QStringLiteral("deleteButton")),
            Qt::LeftButton);
        QTRY_VERIFY(!shownNames().contains(QStringLiteral("Ahmed Hassan")));
        // The customer row is gone, but the three sales and two debts keep the deleted customer's
        // id.
        QCOMPARE(m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 3);
        // The customer's sales and debts stay, with the customer's id.
        QCOMPARE(m_harness->db()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM sales WHERE customer_id = ?"), {m_ids.owing})
                     .toInt(),
                 3);
        QCOMPARE(m_harness->db()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM debts WHERE customer_id = ?"), {m_ids.owing})
                     .toInt(),
                 2);
        // A successful deletion shows no status message.
        QCOMPARE(m_harness->message(), QString());
    }

    void addFormValidatesTrimsAndReloads()
    {
        QTest::mouseClick(m_screen->findChild<KitButton*>(QStringLiteral("addCustomerButton")), Qt::LeftButton);
        QTRY_VERIFY(topPage<CustomerFormScreen>());
        auto* form = topPage<CustomerFormScreen>();
        QCOMPARE(form->title(), QStringLiteral("إضافة عميل"));
        QCOMPARE(form->saveButton()->text(), QStringLiteral("إضافة العميل"));
        // The add form has no cancel button; the edit form in the next test has one.
        QVERIFY(!form->findChild<KitButton*>(QStringLiteral("cancelButton")));

        // A name of spaces only counts as empty: the form refuses it and starts no save.
        QTest::keyClicks(form->nameField()->lineEdit(), QStringLiteral("   "));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QCOMPARE(form->nameField()->validationMessage(), QStringLiteral("أدخل اسم العميل"));
        QVERIFY(!form->isSaving());

        // Surrounding spaces on the name and phone must be trimmed before the insert, as the
        // stored values show.
        form->nameField()->setText(QStringLiteral("  Karim Adel "));
        QTest::keyClicks(form->phoneField()->lineEdit(), QStringLiteral(" 0155 "));
        QTest::keyClicks(form->emailField()->lineEdit(), QStringLiteral("k@example.com"));
        form->notesField()->plainTextEdit()->insertPlainText(QStringLiteral("عميل دائم"));
        m_harness->screenshot(QStringLiteral("customer_form_light"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // A successful save closes the form and the new customer appears in the reloaded list.
        QTRY_VERIFY(!topPage<CustomerFormScreen>());
        QTRY_VERIFY(shownNames().contains(QStringLiteral("Karim Adel")));
        QVERIFY(cardOf(QStringLiteral("Karim Adel")));
        const auto rows = m_harness->db().rows(
            QStringLiteral("SELECT name, phone, email, notes FROM customers WHERE name = 'Karim Adel'"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("phone").toString(), QStringLiteral("0155"));
        QCOMPARE(rows[0].value("email").toString(), QStringLiteral("k@example.com"));
        QCOMPARE(rows[0].value("notes").toString(), QStringLiteral("عميل دائم"));
    }

    void editKeepsIdAndCreationTime()
    {
        // A fixed creation time and email are written straight into the database. The reload makes
        // the form open with these values, so the later checks show that an edit keeps the stored
        // creation time and email.
        m_harness->db().exec(QStringLiteral(
            "UPDATE customers SET created_at = '2024-01-02T03:04:05.678', email = 'old@x.org' WHERE name = 'Ahmed Hassan'"));
        auto reload = m_screen->loadCustomers();
        QCoro::waitFor(reload);
        QTest::mouseClick(cardOf(QStringLiteral("Ahmed Hassan"))->findChild<IconButton*>(QStringLiteral("editButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(topPage<CustomerFormScreen>());
        auto* form = topPage<CustomerFormScreen>();
        QCOMPARE(form->title(), QStringLiteral("تعديل عميل"));
        QCOMPARE(form->saveButton()->text(), QStringLiteral("حفظ التعديلات"));
        QCOMPARE(form->emailField()->text(), QStringLiteral("old@x.org"));
        QVERIFY(form->findChild<KitButton*>(QStringLiteral("cancelButton")));
        form->nameField()->setText(QStringLiteral("Ahmed H."));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(shownNames().contains(QStringLiteral("Ahmed H.")));
        const auto rows =
            m_harness->db().rows(QStringLiteral("SELECT id, created_at, email FROM customers WHERE name = 'Ahmed H.'"));
        QCOMPARE(rows.size(), 1);
        // Same id, unchanged creation time to the millisecond and still four customers: the edit
        // updated the row in place rather than inserting a new one.
        QCOMPARE(rows[0].value("id").toLongLong(), m_ids.owing);
        QCOMPARE(rows[0].value("created_at").toString(), QStringLiteral("2024-01-02T03:04:05.678"));
        QCOMPARE(m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 4);
    }

    void formLeftWithoutSavingChangesNothing()
    {
        QTest::mouseClick(cardOf(QStringLiteral("Ahmed Hassan"))->findChild<IconButton*>(QStringLiteral("editButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(topPage<CustomerFormScreen>());
        auto* form = topPage<CustomerFormScreen>();
        form->nameField()->setText(QStringLiteral("Changed"));
        // Leaving through cancel must drop the typed name: no row gets it, and the card keeps the
        // old name.
        QTest::mouseClick(form->findChild<KitButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(!topPage<CustomerFormScreen>());
        QCOMPARE(
            m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE name = 'Changed'")).toInt(), 0);
        QVERIFY(shownNames().contains(QStringLiteral("Ahmed Hassan")));
    }

    void failedSaveKeepsTheFormUsable()
    {
        // An insert failure is injected into the customers table for the first save attempt.
        m_harness->db().failOnInsert(QStringLiteral("customers"), 1);
        QTest::mouseClick(m_screen->findChild<KitButton*>(QStringLiteral("addCustomerButton")), Qt::LeftButton);
        QTRY_VERIFY(topPage<CustomerFormScreen>());
        auto* form = topPage<CustomerFormScreen>();
        form->nameField()->setText(QStringLiteral("Nour"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The user reads Arabic; the technical detail goes to standard error.
        QTRY_COMPARE(m_harness->message(), QStringLiteral("فشل الحفظ: حدث خطأ غير متوقع"));
        // After the failure the form is not saving, its save button is enabled and it keeps the
        // typed name, so the user can retry.
        QVERIFY(!form->isSaving());
        QVERIFY(form->saveButton()->isEnabled());
        QCOMPARE(form->nameField()->text(), QStringLiteral("Nour"));

        // With the injected failures cleared, the same form saves and closes on the next click.
        m_harness->db().clearInjectedFailures();
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!topPage<CustomerFormScreen>());
        QTRY_VERIFY(shownNames().contains(QStringLiteral("Nour")));
    }

    void failedPaymentChangesNothingAndSaysSo()
    {
        // An insert failure is injected into debt_payments before paying the full 149.5.
        m_harness->db().failOnInsert(QStringLiteral("debt_payments"), 2);
        QString said;
        Dialogs::setOpenedHook([&](QDialog* dialog) {
            auto* payment = qobject_cast<DebtPaymentDialog*>(dialog);
            payment->amountField()->setText(QStringLiteral("149.5"));
            QTest::mouseClick(payment->findChild<KitButton*>(QStringLiteral("confirmPaymentButton")), Qt::LeftButton);
            // The dialog stays open with the reason under the field.
            QTRY_VERIFY(!payment->amountField()->validationMessage().isEmpty());
            said = payment->amountField()->validationMessage();
            QTest::mouseClick(payment->findChild<KitButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        });
        QTest::mouseClick(cardOf(QStringLiteral("Ahmed Hassan"))->findChild<KitButton*>(QStringLiteral("payLink")),
                          Qt::LeftButton);
        // The debts still sum to 149.5 and only the demo payment row remains, so the failed
        // payment left no partial change behind.
        QTRY_COMPARE(said, QStringLiteral("فشل تسجيل السداد: حدث خطأ غير متوقع"));
        QCOMPARE(m_harness->db()
                     .scalar(QStringLiteral("SELECT SUM(remaining) FROM debts WHERE customer_id = ?"), {m_ids.owing})
                     .toDouble(),
                 149.5);
        QCOMPARE(m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM debt_payments")).toInt(), 1);
    }

    void addedCustomerIsScrolledIntoViewAndMarked()
    {
        // Enough customers before the new one that its card is on the third page.
        for (int i = 0; i < 150; ++i)
            demo::addCustomer(QStringLiteral("Customer %1").arg(i, 3, 10, QLatin1Char('0')));
        auto reload = m_screen->loadCustomers();
        QCoro::waitFor(reload);
        QTest::mouseClick(m_screen->findChild<KitButton*>(QStringLiteral("addCustomerButton")), Qt::LeftButton);
        QTRY_VERIFY(topPage<CustomerFormScreen>());
        topPage<CustomerFormScreen>()->nameField()->setText(QStringLiteral("Zeinab"));
        QTest::mouseClick(topPage<CustomerFormScreen>()->saveButton(), Qt::LeftButton);
        // The screen marks the customer just added. The loop finds its index among the shown
        // summaries by id.
        QTRY_VERIFY(m_screen->markedCustomer().has_value());
        int index = -1;
        for (int i = 0; i < m_screen->shownCustomers().size(); ++i) {
            if (m_screen->shownCustomers().at(i).customer.id == m_screen->markedCustomer())
                index = i;
        }
        // At least 2 * kPageSize customers come before it, so reaching it needs later pages to be
        // loaded and the grid scrolled.
        QVERIFY(index >= 2 * CustomersScreen::kPageSize);
        QCOMPARE(m_screen->shownCustomers().value(index).customer.name, QStringLiteral("Zeinab"));
        CardGrid* grid = m_screen->grid();
        QWidget* card = grid->itemWidget(index);
        QVERIFY(card);
        QVERIFY(card->property("marked").toBool());
        // The whole card lies inside the visible part of the grid.
        const QRect shown(card->mapTo(grid->viewport(), QPoint(0, 0)), card->size());
        QVERIFY2(grid->viewport()->rect().contains(shown),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(grid->viewport()->height())));
        // The mark is brief.
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen->markedCustomer(), CustomersScreen::kMarkMs + 2000);
        QWidget* after = grid->itemWidget(index);
        QVERIFY(after && !after->property("marked").toBool());
    }

    void searchStaysAppliedAfterReload()
    {
        searchFor(QStringLiteral("ahmed"));
        QTRY_COMPARE(shownNames(), QStringList{QStringLiteral("Ahmed Hassan")});
        // The new name is in upper case and must still match the lower-case query "ahmed" after
        // the reload.
        demo::addCustomer(QStringLiteral("AHMED Two"));
        auto reload = m_screen->loadCustomers();
        QCoro::waitFor(reload);
        // The reload keeps the current query, so only the two matching customers are shown without
        // typing again.
        QCOMPARE(shownNames(), (QStringList{QStringLiteral("Ahmed Hassan"), QStringLiteral("AHMED Two")}));
    }

    void scrollingReadsEveryPageOnceInNameOrder()
    {
        QStringList expected;
        // 2 * kPageSize + 10 customers plus Zain make sure there is more than one page to scroll
        // through.
        for (int i = 0; i < 2 * CustomersScreen::kPageSize + 10; ++i)
            demo::addCustomer(QStringLiteral("Customer %1").arg(i, 3, 10, QLatin1Char('0')));
        // The debt of a customer on a later page shows on its card as well.
        demo::addSale(demo::addCustomer(QStringLiteral("Zain")), 80, QDateTime::currentDateTime(),
                      QStringLiteral("آجل"), 80);
        // The expected order comes from the database itself: names compared without case, with
        // ties broken by id.
        for (const QVariantMap& row :
             m_harness->db().rows(QStringLiteral("SELECT name FROM customers ORDER BY name COLLATE NOCASE, id")))
            expected << row.value(QStringLiteral("name")).toString();
        auto reload = m_screen->loadCustomers();
        QCoro::waitFor(reload);
        // The first load holds exactly one page and reports that more remain.
        QCOMPARE(m_screen->shownCustomers().size(), CustomersScreen::kPageSize);
        QVERIFY(m_screen->hasMoreCustomers());

        scrollToTheEnd();
        QVERIFY(!m_screen->hasMoreCustomers());
        // The full list equals the database order, so every page was read once, with no gaps or
        // repeats.
        QCOMPARE(shownNames(), expected);
        const int zain = static_cast<int>(expected.indexOf(QStringLiteral("Zain")));
        QVERIFY(zain >= 2 * CustomersScreen::kPageSize);
        // Zain is on a later page, yet its summary carries the balance of 80 from its sale. Its
        // card, once scrolled into view, shows the same amount.
        QCOMPARE(m_screen->shownCustomers().at(zain).balance, 80.0);
        m_screen->grid()->ensureIndexVisible(zain);
        QTRY_COMPARE(badgeOf(QStringLiteral("Zain")), QStringLiteral("دين: 80.00 ج.م"));
    }
};

QTEST_MAIN(TestCustomersScreen)
#include "test_customers_screen.moc"
