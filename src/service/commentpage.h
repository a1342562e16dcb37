#pragma once

#include <optional>

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include "records.h"

/// "Jan" .. "Dec" for 1 .. 12; "" for any other number.
QString monthAbbreviation(int month);
/// "Mon" .. "Sun" for 1 (Monday) .. 7 (Sunday); "" for any other number.
QString weekdayAbbreviation(int weekday);

/// The time stamp beside a comment: "Just Now" without a date, day, month and 24-hour time when
/// older than a week, otherwise the weekday and the locale's short time.
QString commentStamp(const comment& entry, const QDateTime& now);

/// The comment thread page: the photographer's comments in right-hand bubbles, the client's on the
/// left. spreadNumber, when given, is the 1-based number named by the note shown for an empty
/// list. Every text that came from the service is HTML-escaped, so a comment shows as written and
/// can carry no markup or script into the page. A notice, when given, stands at the page's top
/// outside the bubbles: for what the pane has to say about the thread itself, such as a fetch that
/// failed. It is HTML-escaped too.
QString commentPageHtml(const QList<CommentPtr>& comments, std::optional<int> spreadNumber,
                        const QColor& background, const QDateTime& now, const QString& notice = QString());

/// The blank page the comment pane shows before any spread's comments, and again once the album
/// has no spread left to show.
QString emptyCommentPageHtml(const QColor& background);
