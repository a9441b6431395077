// A compact text form of a parsed program, for comparing trees in tests.
//   statements      (= x e)  (+= x[1,2] e)  (proc f a b)  (prefer m)  (rename a b)
//   constants       12 (int)  12L (long)  1.5f (float)  1.5 / 3.0 (double)
//   lists           {, a b} stack   {; a b} join   {;; a b} layer
//   others          (: a b) range  (neg a) (conj a) (tr a) (ctr a)  (+ a b)  a[i,j]  f(a,b)
// Statements are separated by "; ".
#pragma once

#include <string>

#include "parser/syntax_tree.h"

std::string print_program(const program &p);
std::string print_expression(const expression *e);
