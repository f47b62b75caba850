#pragma once
// The vendor information of the build: the failure report's, and the version resources of the
// Windows files. The resource compiler reads this file too, so it holds only definitions.
#define KIVA_PRODUCT_NAME "Kiva"
#define KIVA_COMPANY_NAME "Kiva Display Works"
#define KIVA_AUTHORS "The Kiva developers"
#define KIVA_COPYRIGHT "Copyright (C) 2026 The Kiva developers"
#define KIVA_TELEPHONE "+44 20 7946 0958"
#define KIVA_EMAIL "support@kiva.example"
