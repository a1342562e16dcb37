#include "httpcoresocket.h"

HTTPCoreSocket::HTTPCoreSocket(QObject* parent) : QObject(parent) {}
HTTPCoreSocket::~HTTPCoreSocket() = default;
void HTTPCoreSocket::SetRequestContent(const Form&) {}
void HTTPCoreSocket::Send(const QString&, const QString&, int) {}
