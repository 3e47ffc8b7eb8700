#pragma once

#include <QLoggingCategory>

// Categories are "com.quillstead.mac.<Category>". Declare in a header with
// Q_DECLARE_LOGGING_CATEGORY and define once with QUILLSTEAD_LOGGING_CATEGORY.
// An optional third argument is the lowest level enabled by default
// (QtInfoMsg keeps debug lines, which may carry titles or paths, off).
#define QUILLSTEAD_LOGGING_CATEGORY(name, category, ...) \
    Q_LOGGING_CATEGORY(name, "com.quillstead.mac." category __VA_OPT__(,) __VA_ARGS__)
