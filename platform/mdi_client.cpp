#include "mdi_client.h"

#include <QMdiArea>

TMDIClient::TMDIClient() : TWindow(nullptr, nullptr) {}

QWidget* TMDIClient::MakeWidget(QWidget* parentWidget)
{
    return new QMdiArea(parentWidget);
}
