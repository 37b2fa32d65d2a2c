#pragma once
// One sale's invoice on screen, laid out like a till receipt on a white card,
// with print, save as PDF and done. Changes nothing in the data.
#include "app_context.h"
#include "models/sale.h"
#include "models/sale_item.h"
#include "widgets/page_stack.h"

#include <QList>

#include <QCoro/QCoroTask>

class QScrollArea;

class ReceiptScreen : public Page
{
    Q_OBJECT
public:
    ReceiptScreen(const AppContext& context, Sale sale, QList<SaleItem> items, QWidget* parent = nullptr);

    // The receipt through the print dialog, and saved as a PDF file. A
    // failure shows in the message bar.
    QCoro::Task<void> print();
    QCoro::Task<void> savePdf();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Draws the card again from the sale and the shop settings in force.
    void rebuildCard();

    AppContext m_context;
    Sale m_sale;
    QList<SaleItem> m_items;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_doneButton = nullptr;
    bool m_outputRunning = false;
};
