#!/usr/bin/env python3
"""Summary of one section of the test run, and its verdict.

    scripts/test-summary.py [--allow-empty] SECTION REPORT.xml...

Reads JUnit reports, either ctest's (--output-junit, one test case a ctest
test) or GoogleTest's own (--gtest_output=xml:FILE), and prints one result
line for the section: how many cases ran, passed, failed and were skipped,
the failed and skipped cases by name (a skip with its reason) and the
slowest cases. Exits non-zero when a case failed or did not run, when a
report is missing or holds no case at all (unless --allow-empty: a run
filtered to some cases), and, when the environment says CI=true, when any
case was skipped: a skip is not a pass there. Outside CI a run whose
only blemish is a skip exits with 10, so the caller can say so.
"""

import os
import re
import sys
import xml.etree.ElementTree as ElementTree

SLOWEST = 5


def one_line(text):
    return ": ".join(line.strip() for line in (text or "").splitlines() if line.strip())


def skip_reason(output):
    """The text a GoogleTest case gave to GTEST_SKIP, from its output."""
    match = re.search(r": Skipped\n(.*?)\n?\[  SKIPPED \]", output or "", re.S)
    if match:
        return one_line(match.group(1)) or "no reason given"
    return "no reason given"


def read_cases(path):
    """(name, outcome, seconds, detail) for every case of one report."""
    cases = []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name = case.get("name", "?")
        suite = case.get("classname", "")
        # GoogleTest names a case by its suite and name; ctest's report gives
        # the full ctest name in both.
        if suite and suite != name:
            name = suite + "." + name
        seconds = float(case.get("time") or 0)
        output = case.findtext("system-out") or ""
        skipped = case.find("skipped")
        failure = case.find("failure")
        if failure is None:
            failure = case.find("error")
        status = case.get("status", "run")
        if failure is not None or status == "fail":
            detail = failure.get("message", "") if failure is not None else ""
            if detail in ("", "Failed"):
                # ctest's report: the first thing GoogleTest said went wrong.
                found = re.search(r": Failure\n((?:.*\n){1,2})", output)
                detail = found.group(1) if found else detail
            cases.append((name, "failed", seconds, one_line(detail)))
        elif skipped is not None or case.get("result") == "skipped":
            message = skipped.get("message", "") if skipped is not None else ""
            if message == "SKIP_REGULAR_EXPRESSION_MATCHED":
                cases.append((name, "skipped", seconds, skip_reason(output)))
            elif status == "notrun" and case.get("result") is None:
                # ctest could not run it (no executable, a failed fixture).
                cases.append((name, "not run", seconds, message or "not run"))
            else:
                cases.append((name, "skipped", seconds, one_line(message) or skip_reason(output)))
        elif status in ("notrun", "disabled"):
            cases.append((name, "not run", seconds, status))
        else:
            cases.append((name, "passed", seconds, ""))
    return cases


def main():
    arguments = sys.argv[1:]
    allow_empty = bool(arguments) and arguments[0] == "--allow-empty"
    if allow_empty:
        arguments = arguments[1:]
    if len(arguments) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    section, reports = arguments[0], arguments[1:]
    in_ci = os.environ.get("CI", "").lower() == "true"
    cases = []
    problems = []
    for report in reports:
        try:
            cases += read_cases(report)
        except (OSError, ElementTree.ParseError) as error:
            problems.append(f"no readable report {report}: {error}")

    counts = {}
    for _, outcome, _, _ in cases:
        counts[outcome] = counts.get(outcome, 0) + 1
    line = f"{section}: {len(cases)} cases, {counts.get('passed', 0)} passed"
    for outcome in ("failed", "not run", "skipped"):
        if counts.get(outcome):
            line += f", {counts[outcome]} {outcome}"
    print(line)
    for name, outcome, _, detail in cases:
        if outcome in ("failed", "not run"):
            print(f"  {outcome}: {name}" + (f" ({detail})" if detail else ""))
    for name, outcome, _, detail in cases:
        if outcome == "skipped":
            print(f"  skipped: {name}: {detail}")
    for name, _, seconds, _ in sorted(cases, key=lambda case: -case[2])[:SLOWEST]:
        print(f"  slow: {seconds:7.1f} s  {name}")

    if not cases and not problems and not allow_empty:
        problems.append("no test case ran")
    if counts.get("failed") or counts.get("not run"):
        problems.append("a case failed or did not run")
    if counts.get("skipped") and in_ci:
        problems.append("a skipped case fails the run under CI=true")
    for problem in problems:
        print(f"{section}: FAILED: {problem}", file=sys.stderr)
    if problems:
        return 1
    return 10 if counts.get("skipped") else 0


if __name__ == "__main__":
    sys.exit(main())
