#include "CLuLibClient.h"
#include "ClientStyle.h"

#include <QApplication>

int main(int argc, char** argv)
{
    Q_INIT_RESOURCE(LuLibClient);
    lulib::SelectClientStyle();
    QApplication application(argc, argv);
    lulib::CLuLibClient window;
    window.show();
    return application.exec();
}
