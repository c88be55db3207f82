#pragma once

#include "core/transfer/ProductColumns.h"
#include "core/transfer/ProductExport.h"
#include "core/transfer/ProductImportPlan.h"
#include "core/transfer/ProductImportWriter.h"

// zt::ProductTransfer: products and categories of the open list to and from spreadsheet
// files: one row per product, categories by name, option sets by title, prices as the list
// stores them (tax rate and mark-ups shown as percentages too, and the derived prices for
// reading only).
//
// An import is planned first: the file is read and every row checked against the list
// without writing anything; the plan counts what would be added, updated and left alone
// and lists every refused row. Only a plan without refusals is applied, and then every row
// goes in or none does.
//
// ProductColumns: the file's columns and header matching. ProductExport: the list into a
// file. ProductImportPlan: reading and checking a file into a plan. ProductImportWriter:
// writing a plan through the list's commit journal.
