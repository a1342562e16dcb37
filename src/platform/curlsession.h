#pragma once
// Shared libcurl set-up for the form client and the download client (global init, CA file).
