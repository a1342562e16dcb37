#pragma once

#include <QLoggingCategory>

/// The local service's log: warnings always, each request at debug level (the executable turns
/// that on; tests leave it off).
Q_DECLARE_LOGGING_CATEGORY(lcLocalService)
