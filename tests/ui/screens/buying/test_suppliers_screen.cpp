// The suppliers screen and the supplier form driven as a user would, against
// a real temporary database.
#include "core/db/database_service.h"
#include "support/screen_harness.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card_grid.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/search_delay.h"
#include "ui/kit/search_field.h"
#include "ui/kit/text_field.h"
#include "ui/screens/buying/purchase_screen.h"
#include "ui/screens/buying/supplier_form_screen.h"
#include "ui/screens/buying/supplier_purchases_screen.h"
#include "ui/screens/buying/suppliers_screen.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

// Each test function gets a fresh harness seeded by init with three suppliers and an already
// opened screen. Members prefixed m_ hold that state between init, the test and cleanup.
class TestSuppliersScreen : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and destroyed in cleanup, so no database rows, dialogs or pages carry over
    // from one test function to the next.
    std::unique_ptr<ScreenHarness> m_harness;
    // Handed to the harness by show and never deleted here. It is cleared in cleanup together with
    // the harness reset, so a stale pointer never reaches the next test.
    SuppliersScreen* m_screen = nullptr;
    // Id of the seeded "Delta Fabrics" row. The deletion and edit tests compare stored ids against
    // it to prove a row kept or lost its identity.
    qint64 m_delta = 0;

    // Writes straight to the suppliers table, bypassing the screen, and returns the new id read
    // back through RETURNING. The screen does not show the row until it reloads. Every row gets
    // the same fixed created_at, so the name alone decides list order, with id as the tie-breaker.
    qint64 addSupplier(const QString& name, const QString& phone = {}, const QString& address = {},
                       const QString& notes = {})
    {
        return m_harness->db()
            .scalar(QStringLiteral("INSERT INTO suppliers (name, phone, address, notes, created_at) "
                                   "VALUES (?, ?, ?, ?, '2025-01-01T00:00:00.000') RETURNING id"),
                    {name, phone, address, notes})
            .toLongLong();
    }

    // Formats the id and total into the SQL text with arg. The deletion test uses it to give Delta
    // Fabrics stored deliveries, for example two rows of 50.
    void addDelivery(qint64 supplierId, double total)
    {
        m_harness->db().exec(QStringLiteral("INSERT INTO purchases (supplier_id, total_amount, created_at) "
                                            "VALUES (%1, %2, '2025-03-01T10:00:00.000')")
                                 .arg(supplierId)
                                 .arg(total));
    }

    // Polls until the first load has finished. Tests that follow can then read cards and names
    // without waiting for them.
    void openScreen()
    {
        m_screen = new SuppliersScreen(ScreenHarness::context());
        m_harness->show(m_screen);
        QTRY_VERIFY(!m_screen->isLoading());
    }

    // Returns null when the grid is hidden, for example while the empty state is shown. It also
    // returns null when no card built so far carries `name` as its accessible name, because only
    // built indexes are searched.
    QWidget* cardOf(const QString& name)
    {
        CardGrid* grid = m_screen->grid();
        if (!grid->isVisible())
            return nullptr;
        for (int index : grid->builtIndexes()) {
            QWidget* card = grid->itemWidget(index);
            if (card && card->accessibleName() == name)
                return card;
        }
        return nullptr;
    }

    // Keeps the order the screen holds its suppliers in, so one comparison checks both which rows
    // matched and their name order.
    QStringList shownNames() const
    {
        QStringList names;
        for (const Supplier& supplier : m_screen->shownSuppliers())
            names << supplier.name;
        return names;
    }

    // Types `text` into the search box and waits until the list is asked for it.
    void searchFor(const QString& text)
    {
        QLineEdit* line = m_screen->searchField()->lineEdit();
        // Cleared first so the typed text replaces the previous query instead of extending it.
        line->clear();
        QTest::keyClicks(line, text);
        // Compares against the normalized form, because the screen stores the query that way.
        // Waiting for the match means the delayed search has really run before the caller checks
        // the list.
        QTRY_COMPARE(m_screen->query(), SearchDelay::normalized(text));
    }

    template <typename T>
    T* topPage()
    {
        // Null when the top page is of another type, so QTRY_VERIFY(!topPage<T>()) waits until a
        // page of type T has closed.
        return qobject_cast<T*>(PageStack::topPage(m_harness->window()));
    }

    // The text of the confirmation opened next, answered with `answer`
    // (a ConfirmDialog code, or -1 for Escape).
    void answerConfirmation(QString* asked, int answer)
    {
        // The hook runs when the next dialog opens. It copies the label that starts with the
        // question marker into `*asked`, then presses Escape or clicks the confirm or cancel
        // button found by object name. `asked` points at the caller's local, so the caller waits
        // on it before returning, and cleanup removes the hook.
        Dialogs::setOpenedHook([asked, answer](QDialog* dialog) {
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->text().startsWith(QStringLiteral("هل")))
                    *asked = label->text();
            }
            if (answer < 0)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->findChild<KitButton*>(answer == ConfirmDialog::Confirmed
                                                                    ? QStringLiteral("confirmButton")
                                                                    : QStringLiteral("cancelButton")),
                                  Qt::LeftButton);
        });
    }

private Q_SLOTS:
    // Three suppliers with different fields filled. The Arabic name sorts after both Latin names
    // in the expected name order.
    void init()
    {
        m_harness = std::make_unique<ScreenHarness>();
        m_delta = addSupplier(QStringLiteral("Delta Fabrics"), QStringLiteral("0100 222 333"), QStringLiteral("Cairo"),
                              QStringLiteral("cotton"));
        addSupplier(QStringLiteral("Omega Textiles"), QStringLiteral("0122 444"), QStringLiteral("Alexandria"),
                    QStringLiteral("silk"));
        addSupplier(QStringLiteral("نسيج الأمل"));
        openScreen();
    }

    void cleanup()
    {
        // Hooks are removed before the harness goes, so a lambda holding a finished test's locals
        // can never fire in the next test.
        Dialogs::resetTestHooks();
        m_screen = nullptr;
        m_harness.reset();
    }

    // These rows encode the matching rules. The name matches in any letter case and the phone
    // matches by substring of the stored text. Address and notes never match. "0100222" finds
    // nothing, because the stored phone "0100 222 333" has spaces between its groups.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString delta = QStringLiteral("Delta Fabrics");
        QTest::newRow("empty shows all, name order")
            << QString() << QStringList{delta, QStringLiteral("Omega Textiles"), QStringLiteral("نسيج الأمل")};
        QTest::newRow("name in other letter case") << QStringLiteral("delta") << QStringList{delta};
        QTest::newRow("part of a phone") << QStringLiteral("0100") << QStringList{delta};
        QTest::newRow("phone as stored, spaces count") << QStringLiteral("0100222") << QStringList{};
        QTest::newRow("address only") << QStringLiteral("Alexandria") << QStringList{};
        QTest::newRow("notes only") << QStringLiteral("cotton") << QStringList{};
        QTest::newRow("spaces around are left out") << QStringLiteral(" delta  ") << QStringList{delta};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        searchFor(text);
        QTRY_COMPARE(shownNames(), expected);
        // The empty-state widget must be visible exactly when no supplier matches.
        QCOMPARE(m_screen->findChild<QWidget*>(QStringLiteral("suppliersEmpty"))->isVisible(), expected.isEmpty());
        // The grid count is checked only when rows are expected, because the grid may be hidden
        // behind the empty state.
        if (!expected.isEmpty())
            QCOMPARE(m_screen->grid()->count(), expected.size());
    }

    // The supplier added behind the screen's back appears only after loadSuppliers. The reload
    // applies the query still typed, so "delta" yields the two Delta names. Clearing the field
    // then brings back all four.
    void searchIsKeptAfterAReload()
    {
        searchFor(QStringLiteral("delta"));
        QTRY_COMPARE(shownNames(), QStringList{QStringLiteral("Delta Fabrics")});
        addSupplier(QStringLiteral("Delta Two"));
        // The returned task is kept in a variable and waited on synchronously, so the comparison
        // below runs after the reload is complete.
        auto reload = m_screen->loadSuppliers();
        QCoro::waitFor(reload);
        QCOMPARE(shownNames(), (QStringList{QStringLiteral("Delta Fabrics"), QStringLiteral("Delta Two")}));
        m_screen->searchField()->clear();
        QTRY_COMPARE(shownNames().size(), 4);
    }

    // A supplier saved with an empty phone and address gets no label for them at all (findChild
    // returns null), rather than empty labels.
    void cardShowsPhoneAndAddressOnlyWhenGiven()
    {
        QWidget* full = cardOf(QStringLiteral("Delta Fabrics"));
        QVERIFY(full);
        QCOMPARE(full->findChild<QLabel*>(QStringLiteral("supplierPhone"))->text(), QStringLiteral("0100 222 333"));
        QCOMPARE(full->findChild<QLabel*>(QStringLiteral("supplierAddress"))->text(), QStringLiteral("Cairo"));
        QWidget* bare = cardOf(QStringLiteral("نسيج الأمل"));
        QVERIFY(bare);
        QCOMPARE(bare->findChild<QLabel*>(QStringLiteral("supplierName"))->text(), QStringLiteral("نسيج الأمل"));
        QVERIFY(!bare->findChild<QLabel*>(QStringLiteral("supplierPhone")));
        QVERIFY(!bare->findChild<QLabel*>(QStringLiteral("supplierAddress")));
    }

    // `answer` is a ConfirmDialog code or -1 for Escape. With two deliveries the question gains a
    // second line that reports the count 2.
    void deletion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("deliveries");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("deleted");
        const QString plain = QStringLiteral("هل أنت متأكد من حذف \"Delta Fabrics\"؟");
        QTest::newRow("confirmed") << int(ConfirmDialog::Confirmed) << 0 << plain << true;
        QTest::newRow("cancelled") << int(ConfirmDialog::Cancelled) << 0 << plain << false;
        QTest::newRow("dismissed") << -1 << 0 << plain << false;
        QTest::newRow("with deliveries, confirmed")
            << int(ConfirmDialog::Confirmed) << 2 << plain + QStringLiteral("\nلديه 2 عملية استلام تبقى في السجل.")
            << true;
    }

    // Rows that keep the supplier have nothing to wait for, so settle runs instead of a QTRY wait
    // before the list is checked.
    void deletion()
    {
        QFETCH(int, answer);
        QFETCH(int, deliveries);
        QFETCH(QString, question);
        QFETCH(bool, deleted);
        // Deliveries are added before the click, so the question text can include their count.
        for (int i = 0; i < deliveries; ++i)
            addDelivery(m_delta, 50);
        QString asked;
        answerConfirmation(&asked, answer);
        QTest::mouseClick(
            cardOf(QStringLiteral("Delta Fabrics"))->findChild<IconButton*>(QStringLiteral("deleteButton")),
            Qt::LeftButton);
        QTRY_COMPARE(asked, question);
        if (deleted)
            QTRY_VERIFY(!shownNames().contains(QStringLiteral("Delta Fabrics")));
        else
            settle();
        QCOMPARE(shownNames().contains(QStringLiteral("Delta Fabrics")), !deleted);
        // Three suppliers were seeded, so a deletion leaves 2 and any other answer leaves 3.
        QCOMPARE(m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM suppliers")).toInt(), deleted ? 2 : 3);
        // The deliveries stay, with the deleted supplier's id.
        QCOMPARE(m_harness->db()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM purchases WHERE supplier_id = ?"), {m_delta})
                     .toInt(),
                 deliveries);
        // An empty harness message means no error notice was shown on either path.
        QCOMPARE(m_harness->message(), QString());
    }

    // A whitespace-only name is refused under the field and nothing is stored. Padded input in
    // every field is then stored trimmed, and the trailing newline in the notes is dropped too.
    // "Beta Cotton" then heads the list, because B sorts before D, O and the Arabic name. The add
    // form has no cancel button.
    void newSupplierIsValidatedTrimmedAndListed()
    {
        QTest::mouseClick(m_screen->addButton(), Qt::LeftButton);
        QTRY_VERIFY(topPage<SupplierFormScreen>());
        auto* form = topPage<SupplierFormScreen>();
        QCOMPARE(form->title(), QStringLiteral("إضافة مورد"));
        QCOMPARE(form->saveButton()->text(), QStringLiteral("إضافة المورد"));
        QVERIFY(!form->cancelButton());

        QTest::keyClicks(form->nameField()->lineEdit(), QStringLiteral("   "));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QCOMPARE(form->nameField()->validationMessage(), QStringLiteral("أدخل اسم المورد"));
        QVERIFY(!form->isSaving());
        QCOMPARE(m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM suppliers")).toInt(), 3);

        // setText replaces the three spaces typed earlier. The other fields are still empty, so
        // key clicks fill them directly.
        form->nameField()->setText(QStringLiteral("  Beta Cotton "));
        QTest::keyClicks(form->phoneField()->lineEdit(), QStringLiteral(" 0111 "));
        QTest::keyClicks(form->addressField()->lineEdit(), QStringLiteral(" Giza  "));
        form->notesField()->plainTextEdit()->insertPlainText(QStringLiteral("  pays cash\n"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!topPage<SupplierFormScreen>());
        // value(0) yields an empty string while the list is empty, so the wait keeps polling
        // instead of indexing out of range.
        QTRY_COMPARE(shownNames().value(0), QStringLiteral("Beta Cotton"));
        const auto rows = m_harness->db().rows(
            QStringLiteral("SELECT name, phone, address, notes FROM suppliers WHERE name = 'Beta Cotton'"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("phone").toString(), QStringLiteral("0111"));
        QCOMPARE(rows[0].value("address").toString(), QStringLiteral("Giza"));
        QCOMPARE(rows[0].value("notes").toString(), QStringLiteral("pays cash"));
        QCOMPARE(m_harness->message(), QString());
    }

    // created_at is changed to a distinct value and the screen reloads, so the edit form starts
    // from that stored time. After the rename, the row must keep the same id, the same created_at
    // and the untouched phone. The count stays 3, which proves the save was an update.
    void editKeepsIdAndCreationTime()
    {
        m_harness->db().exec(
            QStringLiteral("UPDATE suppliers SET created_at = '2024-01-02T03:04:05.678' WHERE name = 'Delta Fabrics'"));
        auto reload = m_screen->loadSuppliers();
        QCoro::waitFor(reload);
        QTest::mouseClick(cardOf(QStringLiteral("Delta Fabrics"))->findChild<IconButton*>(QStringLiteral("editButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(topPage<SupplierFormScreen>());
        auto* form = topPage<SupplierFormScreen>();
        QCOMPARE(form->title(), QStringLiteral("تعديل مورد"));
        QCOMPARE(form->saveButton()->text(), QStringLiteral("حفظ التعديلات"));
        QVERIFY(form->cancelButton());
        QCOMPARE(form->notesField()->text(), QStringLiteral("cotton"));
        form->nameField()->setText(QStringLiteral("Delta Fabric Co"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(shownNames().contains(QStringLiteral("Delta Fabric Co")));
        const auto rows = m_harness->db().rows(QStringLiteral("SELECT id, created_at, phone FROM suppliers "
                                                              "WHERE name = 'Delta Fabric Co'"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("id").toLongLong(), m_delta);
        QCOMPARE(rows[0].value("created_at").toString(), QStringLiteral("2024-01-02T03:04:05.678"));
        QCOMPARE(rows[0].value("phone").toString(), QStringLiteral("0100 222 333"));
        QCOMPARE(m_harness->db().scalar(QStringLiteral("SELECT COUNT(*) FROM suppliers")).toInt(), 3);
    }

    void failedSaveKeepsTheFormUsable()
    {
        // Makes the database refuse inserts into suppliers until clearInjectedFailures is called
        // below.
        m_harness->db().failOnInsert(QStringLiteral("suppliers"), 1);
        QTest::mouseClick(m_screen->addButton(), Qt::LeftButton);
        QTRY_VERIFY(topPage<SupplierFormScreen>());
        auto* form = topPage<SupplierFormScreen>();
        form->nameField()->setText(QStringLiteral("Nile Yarn"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The failed save must leave the form open, its typed name kept and its save button
        // enabled, so the same click can be repeated.
        QTRY_COMPARE(m_harness->message(), QStringLiteral("تعذر حفظ المورد: حدث خطأ غير متوقع"));
        QVERIFY(!form->isSaving());
        QVERIFY(form->saveButton()->isEnabled());
        QCOMPARE(form->nameField()->text(), QStringLiteral("Nile Yarn"));

        m_harness->db().clearInjectedFailures();
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!topPage<SupplierFormScreen>());
        QTRY_VERIFY(shownNames().contains(QStringLiteral("Nile Yarn")));
    }

    // The purchase page can be opened from the header button, with no supplier, or from a card,
    // with that card's supplier.
    void receivingOpensThePurchasePage_data()
    {
        QTest::addColumn<bool>("fromCard");
        QTest::newRow("header, no supplier") << false;
        QTest::newRow("card, its supplier") << true;
    }

    void receivingOpensThePurchasePage()
    {
        QFETCH(bool, fromCard);
        QAbstractButton* button = fromCard
            ? cardOf(QStringLiteral("Delta Fabrics"))->findChild<KitButton*>(QStringLiteral("cardReceiveButton"))
            : m_screen->receiveButton();
        QCOMPARE(button->text(), QStringLiteral("استلام بضاعة"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(topPage<PurchaseScreen>());
        // lastPurchaseFor is an optional around an optional. The outer value is set once a
        // purchase page has been opened. The inner value holds a supplier only when the page was
        // opened from a card.
        QVERIFY(m_screen->lastPurchaseFor().has_value());
        const std::optional<Supplier>& chosen = *m_screen->lastPurchaseFor();
        QCOMPARE(chosen.has_value(), fromCard);
        if (fromCard)
            QCOMPARE(chosen->id, std::optional<qint64>(m_delta));

        // A stored delivery ends the page with true: the suppliers are read again.
        addSupplier(QStringLiteral("Added Meanwhile"));
        // finish(true) stands for a stored delivery. Once it fires, the supplier inserted directly
        // into the database must appear, which proves the list was read again.
        topPage<PurchaseScreen>()->finish(true);
        QTRY_VERIFY(shownNames().contains(QStringLiteral("Added Meanwhile")));
    }

    // Return on a focused card and a mouse click on a card both open that supplier's deliveries
    // page. goBack must pop it so the second card can be tried.
    void cardOpensTheDeliveries()
    {
        auto* card = cardOf(QStringLiteral("Delta Fabrics"));
        card->setFocus();
        QTest::keyClick(card, Qt::Key_Return);
        QTRY_VERIFY(topPage<SupplierPurchasesScreen>());
        QCOMPARE(topPage<SupplierPurchasesScreen>()->title(), QStringLiteral("مشتريات Delta Fabrics"));
        topPage<SupplierPurchasesScreen>()->goBack();
        QTRY_VERIFY(!topPage<SupplierPurchasesScreen>());
        QTest::mouseClick(cardOf(QStringLiteral("نسيج الأمل")), Qt::LeftButton);
        QTRY_VERIFY(topPage<SupplierPurchasesScreen>());
        QCOMPARE(topPage<SupplierPurchasesScreen>()->supplier().name, QStringLiteral("نسيج الأمل"));
    }

    // Focus starts in the search field. Each Tab then visits the first card, its edit, delete and
    // receive buttons, and then the next card. Ctrl+F returns focus to search from a card button.
    // Each Tab is sent to whichever widget holds focus at that moment.
    void keyboardReachesSearchCardsAndTheirButtons()
    {
        QTRY_VERIFY(m_screen->searchField()->lineEdit()->hasFocus());
        QWidget* first = cardOf(QStringLiteral("Delta Fabrics"));
        const QList<QWidget*> expected{first, first->findChild<IconButton*>(QStringLiteral("editButton")),
                                       first->findChild<IconButton*>(QStringLiteral("deleteButton")),
                                       first->findChild<KitButton*>(QStringLiteral("cardReceiveButton")),
                                       cardOf(QStringLiteral("Omega Textiles"))};
        for (QWidget* stop : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), stop);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(m_screen->searchField()->lineEdit()->hasFocus());
        // Every control of a card is named for assistive technology by its visible text.
        QCOMPARE(first->accessibleName(), QStringLiteral("Delta Fabrics"));
        // The icon-only buttons carry their action as the accessible name.
        QCOMPARE(expected.at(1)->accessibleName(), QStringLiteral("تعديل"));
        QCOMPARE(expected.at(2)->accessibleName(), QStringLiteral("حذف"));
        QCOMPARE(static_cast<QAbstractButton*>(expected.at(3))->text(), QStringLiteral("استلام بضاعة"));
    }

    // Adds 2*kPageSize+10 suppliers to the 3 seeded, so the list spans three pages. With a
    // kPageSize of 20 that is 53 rows, read as 20, 20 and 13. The expected order comes from SQL:
    // name without case, then id.
    void scrollingReadsEveryPageOnceInNameOrder()
    {
        for (int i = 0; i < 2 * SuppliersScreen::kPageSize + 10; ++i)
            addSupplier(QStringLiteral("Mill %1").arg(i, 3, 10, QLatin1Char('0')));
        QStringList expected;
        for (const QVariantMap& row :
             m_harness->db().rows(QStringLiteral("SELECT name FROM suppliers ORDER BY name COLLATE NOCASE, id")))
            expected << row.value(QStringLiteral("name")).toString();
        auto reload = m_screen->loadSuppliers();
        QCoro::waitFor(reload);
        // Only the first page is read on load.
        QCOMPARE(m_screen->shownSuppliers().size(), SuppliersScreen::kPageSize);

        CardGrid* grid = m_screen->grid();
        // Each pass scrolls to the bottom and waits until the list grows or reports no more rows.
        // The guard of 50 passes stops a screen that never finishes from looping forever.
        for (int guard = 0; guard < 50 && m_screen->hasMoreSuppliers(); ++guard) {
            const int before = static_cast<int>(m_screen->shownSuppliers().size());
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
            QTRY_VERIFY(m_screen->shownSuppliers().size() > before || !m_screen->hasMoreSuppliers());
        }
        QVERIFY(!m_screen->hasMoreSuppliers());
        // Matching the full SQL order proves every page was read once, with no gap, duplicate or
        // reordering.
        QCOMPARE(shownNames(), expected);
    }
};

// QTEST_MAIN supplies main. The moc include is needed because this Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(TestSuppliersScreen)
#include "test_suppliers_screen.moc"
