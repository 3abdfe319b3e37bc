#include "QBTIOSActionMethodWriting.h"

namespace {
QBTIOSActionMethodWriting* g_writer = nullptr; // main thread only, like every export
}

QBTIOSActionMethodWriting* QBTIOSActionMethodWriting::installed()
{
    return g_writer;
}

void QBTIOSActionMethodWriting::install(QBTIOSActionMethodWriting* writer)
{
    g_writer = writer;
}
