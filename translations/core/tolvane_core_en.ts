<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>tolvane::cli::CommandLine</name>
    <message>
        <source>unknown option %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>option %1 needs a value</source>
        <translation>option %1 needs a value</translation>
    </message>
    <message>
        <source>missing arguments</source>
        <translation>missing arguments</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unexpected argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a date (yyyy-MM-dd)</source>
        <translation>&apos;%1&apos; is not a date (yyyy-MM-dd)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a month (yyyy-MM)</source>
        <translation>&apos;%1&apos; is not a month (yyyy-MM)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no slot boundary (7:00, 7:30, … 24:00)</source>
        <translation>&apos;%1&apos; is no slot boundary (7:00, 7:30, … 24:00)</translation>
    </message>
    <message>
        <source>暂无状态</source>
        <translation>Free</translation>
    </message>
    <message>
        <source>recorded %1 - %2 %3 (%4): %5 new, %6 updated</source>
        <translation>recorded %1 - %2 %3 (%4): %5 new, %6 updated</translation>
    </message>
    <message>
        <source>goals takes &apos;open&apos; or &apos;done&apos;</source>
        <translation>goals takes &apos;open&apos; or &apos;done&apos;</translation>
    </message>
    <message>
        <source>no open goals</source>
        <translation>no open goals</translation>
    </message>
    <message>
        <source>no achieved goals</source>
        <translation>no achieved goals</translation>
    </message>
    <message>
        <source>unknown goal action &apos;%1&apos;</source>
        <translation>unknown goal action &apos;%1&apos;</translation>
    </message>
    <message>
        <source>goal %1 added</source>
        <translation>goal %1 added</translation>
    </message>
    <message>
        <source>goal %1 changed</source>
        <translation>goal %1 changed</translation>
    </message>
    <message>
        <source>goal %1 done</source>
        <translation>goal %1 done</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>nothing was imported</source>
        <translation>nothing was imported</translation>
    </message>
    <message>
        <source>%1 is larger than 1 GiB; nothing was imported</source>
        <translation>%1 is larger than 1 GiB; nothing was imported</translation>
    </message>
    <message>
        <source>imported: %1 added, %2 updated, %3 skipped (%4 already recorded, %5 outside the day&apos;s slots)</source>
        <translation>imported: %1 added, %2 updated, %3 skipped (%4 already recorded, %5 outside the day&apos;s slots)</translation>
    </message>
    <message>
        <source>nothing to remove: %2 %3 - %4 holds no record</source>
        <translation>nothing to remove: %2 %3 - %4 holds no record</translation>
    </message>
    <message>
        <source>removed %1 record of %2 %3 - %4</source>
        <translation>removed %1 record of %2 %3 - %4</translation>
    </message>
    <message>
        <source>removed %1 records of %2 %3 - %4</source>
        <translation>removed %1 records of %2 %3 - %4</translation>
    </message>
    <message>
        <source>已记录</source>
        <translation>Recorded</translation>
    </message>
    <message>
        <source>合计</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>--format takes json or csv</source>
        <translation>--format takes json or csv</translation>
    </message>
    <message>
        <source>--from is after --to</source>
        <translation>--from is after --to</translation>
    </message>
    <message>
        <source>--category goes with --timewarrior</source>
        <translation>--category goes with --timewarrior</translation>
    </message>
    <message>
        <source>--by takes name</source>
        <translation>--by takes name</translation>
    </message>
    <message>
        <source>the first day is after the last</source>
        <translation>the first day is after the last</translation>
    </message>
    <message>
        <source>%1 day</source>
        <translation>%1 day</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 days</translation>
    </message>
    <message>
        <source>CATEGORY: %1 %2 %3 %4 %5</source>
        <translation>CATEGORY: &quot;%1&quot;, &quot;%2&quot;, &quot;%3&quot;, &quot;%4&quot;, &quot;%5&quot;</translation>
    </message>
    <message>
        <source>an argument is not UTF-8 text</source>
        <translation>an argument is not UTF-8 text</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>unknown command &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 (tolvane help shows the commands)</source>
        <translation>%1 (tolvane help shows the commands)</translation>
    </message>
    <message>
        <source>the output could not be written (%1)</source>
        <translation>the output could not be written (%1)</translation>
    </message>
    <message>
        <source>no display available; here is today&apos;s day list instead</source>
        <translation>no display available; here is today&apos;s day list instead</translation>
    </message>
    <message>
        <source>(时钟跳过)</source>
        <translation>(the clocks skip this)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a time of day (HH:MM)</source>
        <translation>&apos;%1&apos; is not a time of day (HH:MM)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is later than now: --at takes a time of today not after now</source>
        <translation>&apos;%1&apos; is later than now: --at takes a time of today not after now</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>stopped %1: %2 - %3 (%4), %5 slots recorded</source>
        <translation>stopped %1: %2 - %3 (%4), %5 slots recorded</translation>
    </message>
    <message>
        <source>, %1 left to other events</source>
        <translation>, %1 left to other events</translation>
    </message>
    <message>
        <source>started %1 at %2</source>
        <translation>started %1 at %2</translation>
    </message>
    <message>
        <source>cancelled %1, running since %2; the %3 slots recorded so far stay</source>
        <translation>cancelled %1, running since %2; the %3 slots recorded so far stay</translation>
    </message>
    <message>
        <source>%1 running since %2, %3</source>
        <translation>%1 running since %2, %3</translation>
    </message>
    <message>
        <source>nothing is running</source>
        <translation>nothing is running</translation>
    </message>
    <message>
        <source>%1 could not be read (%2)</source>
        <translation>%1 could not be read (%2)</translation>
    </message>
    <message>
        <source>%1 text was not UTF-8 and was written with U+FFFD in its place</source>
        <translation>%1 text was not UTF-8 and was written with U+FFFD in its place</translation>
    </message>
    <message>
        <source>%1 texts were not UTF-8 and were written with U+FFFD in their place</source>
        <translation>%1 texts were not UTF-8 and were written with U+FFFD in their place</translation>
    </message>
    <message>
        <source>the change was saved, but its report could not be written (%1)</source>
        <translation>the change was saved, but its report could not be written (%1)</translation>
    </message>
    <message>
        <source>goal needs add, edit, done or delete</source>
        <translation>goal needs add, edit, done or delete</translation>
    </message>
    <message>
        <source>goal %1 deleted</source>
        <translation>goal %1 deleted</translation>
    </message>
    <message>
        <source>&apos;%1&apos; begins no slot (7:00, 7:30, … 23:30)</source>
        <translation>&apos;%1&apos; begins no slot (7:00, 7:30, … 23:30)</translation>
    </message>
    <message>
        <source>--folder needs a folder</source>
        <translation>--folder needs a folder</translation>
    </message>
    <message>
        <source>usage: tolvane [COMMAND] [--json] [--no-color]
  day [YYYY-MM-DD]                       the day&apos;s 34 slots (today by default)
  week [YYYY-MM-DD]                      the week containing the day, Monday first
  month [YYYY-MM]                        the month, one column per day
  stats                                  category shares of the period loaded last
  record DATE FROM TO NAME CATEGORY      record FROM-TO (7:00 … 24:00) of DATE
         [--actor A] [--location L] [--description D]
         %1
  goals [open|done]                      list goals
  goal add DATE TEXT                     a new goal due before DATE
  goal edit ID DATE TEXT                 change a goal (it becomes open again)
  goal done ID                           mark a goal achieved
  goal delete ID                         remove a goal for good
  export [--format json|csv] [--from DATE] [--to DATE]
                                         every record of the range (all by default)
  import FILE|- [--replace]              records from an export (JSON or CSV)
  import --timewarrior FILE|- [--category C] [--replace]
                                         intervals from `timew export`
  delete DATE FROM TO                    remove the records of FROM-TO of DATE
  delete DATE TIME --event               remove the whole event recorded at TIME
  report [FROM [TO]] [--by name]         hours per category (this week by default)
  start NAME CATEGORY [--at HH:MM] [--overwrite]
        [--actor A] [--location L] [--description D]
                                         a running record from now (or HH:MM today)
  stop [--at HH:MM]                      stop the running record, its slots recorded
  status                                 what runs, since when, how long
  cancel                                 forget the running record, filling no more
  sync [--folder DIR]                    share the record through a synced folder
                                         (the folder is remembered; TOLVANE_SYNC_FOLDER
                                         overrides it)
  sync --status                          where sync stands
  help                                   this text
On a terminal day, week, month and report show each category in its colour;
--no-color, or NO_COLOR set to any text, leaves them plain.
</source>
        <translation>usage: tolvane [COMMAND] [--json] [--no-color]
  day [YYYY-MM-DD]                       the day&apos;s 34 slots (today by default)
  week [YYYY-MM-DD]                      the week containing the day, Monday first
  month [YYYY-MM]                        the month, one column per day
  stats                                  category shares of the period loaded last
  record DATE FROM TO NAME CATEGORY      record FROM-TO (7:00 … 24:00) of DATE
         [--actor A] [--location L] [--description D]
         %1
  goals [open|done]                      list goals
  goal add DATE TEXT                     a new goal due before DATE
  goal edit ID DATE TEXT                 change a goal (it becomes open again)
  goal done ID                           mark a goal achieved
  goal delete ID                         remove a goal for good
  export [--format json|csv] [--from DATE] [--to DATE]
                                         every record of the range (all by default)
  import FILE|- [--replace]              records from an export (JSON or CSV)
  import --timewarrior FILE|- [--category C] [--replace]
                                         intervals from `timew export`
  delete DATE FROM TO                    remove the records of FROM-TO of DATE
  delete DATE TIME --event               remove the whole event recorded at TIME
  report [FROM [TO]] [--by name]         hours per category (this week by default)
  start NAME CATEGORY [--at HH:MM] [--overwrite]
        [--actor A] [--location L] [--description D]
                                         a running record from now (or HH:MM today)
  stop [--at HH:MM]                      stop the running record, its slots recorded
  status                                 what runs, since when, how long
  cancel                                 forget the running record, filling no more
  sync [--folder DIR]                    share the record through a synced folder
                                         (the folder is remembered; TOLVANE_SYNC_FOLDER
                                         overrides it)
  sync --status                          where sync stands
  help                                   this text
On a terminal day, week, month and report show each category in its colour;
--no-color, or NO_COLOR set to any text, leaves them plain.
</translation>
    </message>
    <message>
        <source>%1 record starts at no slot boundary of this time zone: it was kept at the times the file names, and no day shows it here</source>
        <translation>%1 record starts at no slot boundary of this time zone: it was kept at the times the file names, and no day shows it here</translation>
    </message>
    <message>
        <source>%1 records start at no slot boundary of this time zone: they were kept at the times the file names, and no day shows them here</source>
        <translation>%1 records start at no slot boundary of this time zone: they were kept at the times the file names, and no day shows them here</translation>
    </message>
</context>
<context>
    <name>tolvane::cli::SyncCommand</name>
    <message>
        <source>written by a newer Tolvane (journal version %1)</source>
        <translation>written by a newer Tolvane (journal version %1)</translation>
    </message>
    <message>
        <source>not a Tolvane journal</source>
        <translation>not a Tolvane journal</translation>
    </message>
    <message>
        <source>could not be read (%1)</source>
        <translation>could not be read (%1)</translation>
    </message>
    <message>
        <source>the sync folder %1 is not there (a disk not mounted?); nothing was synced</source>
        <translation>the sync folder %1 is not there (a disk not mounted?); nothing was synced</translation>
    </message>
    <message>
        <source>the store %1 lies inside the sync folder %2; nothing was synced (keep the store out of any synced folder)</source>
        <translation>the store %1 lies inside the sync folder %2; nothing was synced (keep the store out of any synced folder)</translation>
    </message>
    <message>
        <source>synced with %1</source>
        <translation>synced with %1</translation>
    </message>
    <message>
        <source>this store now takes part in sync, as device %1</source>
        <translation>this store now takes part in sync, as device %1</translation>
    </message>
    <message>
        <source>this store writes its journal as device %1 from now on (it was copied or restored, or the folder is new to it)</source>
        <translation>this store writes its journal as device %1 from now on (it was copied or restored, or the folder is new to it)</translation>
    </message>
    <message>
        <source>skipped %1: %2</source>
        <translation>skipped %1: %2</translation>
    </message>
    <message>
        <source>the changes made here could not be sent (%1); they wait for the next sync</source>
        <translation>the changes made here could not be sent (%1); they wait for the next sync</translation>
    </message>
    <message>
        <source>sync folder: none (tolvane sync --folder DIR sets one)</source>
        <translation>sync folder: none (tolvane sync --folder DIR sets one)</translation>
    </message>
    <message>
        <source>sync folder: %1 (not there: a disk not mounted?)</source>
        <translation>sync folder: %1 (not there: a disk not mounted?)</translation>
    </message>
    <message>
        <source>sync folder: %1</source>
        <translation>sync folder: %1</translation>
    </message>
    <message>
        <source>this device: %1</source>
        <translation>this device: %1</translation>
    </message>
    <message>
        <source>this device: none yet (the first sync makes one)</source>
        <translation>this device: none yet (the first sync makes one)</translation>
    </message>
    <message>
        <source>waiting to be sent: %1 changes</source>
        <translation>waiting to be sent: %1 changes</translation>
    </message>
    <message>
        <source>devices in the folder:</source>
        <translation>devices in the folder:</translation>
    </message>
    <message>
        <source>%1 journal file</source>
        <translation>%1 journal file</translation>
    </message>
    <message>
        <source>%1 journal files</source>
        <translation>%1 journal files</translation>
    </message>
    <message>
        <source>  %1 (this device): %2</source>
        <translation>  %1 (this device): %2</translation>
    </message>
    <message>
        <source>  %1: %2, with changes not yet taken in</source>
        <translation>  %1: %2, with changes not yet taken in</translation>
    </message>
    <message>
        <source>  %1: %2, all taken in</source>
        <translation>  %1: %2, all taken in</translation>
    </message>
    <message>
        <source>no sync folder yet: give one with --folder DIR (or set TOLVANE_SYNC_FOLDER)</source>
        <translation>no sync folder yet: give one with --folder DIR (or set TOLVANE_SYNC_FOLDER)</translation>
    </message>
    <message>
        <source>warning: the store %1 lies inside %2, a folder Syncthing keeps in step; a live database there gets conflict copies and damaged pages. Keep the store elsewhere and share the record with tolvane sync</source>
        <translation>warning: the store %1 lies inside %2, a folder Syncthing keeps in step; a live database there gets conflict copies and damaged pages. Keep the store elsewhere and share the record with tolvane sync</translation>
    </message>
    <message>
        <source>taken in: slots changed %1, goals changed %2 (changes read: %3)</source>
        <translation>taken in: slots changed %1, goals changed %2 (changes read: %3)</translation>
    </message>
    <message>
        <source>changes sent out: %1</source>
        <translation>changes sent out: %1</translation>
    </message>
    <message>
        <source>lines left aside that held no change: %1</source>
        <translation>lines left aside that held no change: %1</translation>
    </message>
</context>
<context>
    <name>tolvane::cli::WindowProgram</name>
    <message>
        <source>the window program could not be started: %1 (%2)</source>
        <translation>the window program could not be started: %1 (%2)</translation>
    </message>
    <message>
        <source>TOLVANE_WINDOW_PROGRAM must be an absolute path, not %1; no window was started</source>
        <translation>TOLVANE_WINDOW_PROGRAM must be an absolute path, not %1; no window was started</translation>
    </message>
</context>
<context>
    <name>tolvane::model::EventImport</name>
    <message>
        <source>line %1: not UTF-8 text</source>
        <translation>line %1: not UTF-8 text</translation>
    </message>
    <message>
        <source>line %1, column %2: %3</source>
        <translation>line %1, column %2: %3</translation>
    </message>
    <message>
        <source>the file holds no JSON list of records</source>
        <translation>the file holds no JSON list of records</translation>
    </message>
    <message>
        <source>not an object</source>
        <translation>not an object</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a text</source>
        <translation>&apos;%1&apos; is not a text</translation>
    </message>
    <message>
        <source>no &apos;%1&apos;</source>
        <translation>no &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; &quot;%2&quot; is no ISO 8601 time with its UTC offset (2026-05-04T09:00:00+08:00)</source>
        <translation>&apos;%1&apos; &quot;%2&quot; is no ISO 8601 time with its UTC offset (2026-05-04T09:00:00+08:00)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; &quot;%2&quot; is no time like 20260504T010000Z</source>
        <translation>&apos;%1&apos; &quot;%2&quot; is no time like 20260504T010000Z</translation>
    </message>
    <message>
        <source>the end is not after the start</source>
        <translation>the end is not after the start</translation>
    </message>
    <message>
        <source>a text holds a NUL character</source>
        <translation>a text holds a NUL character</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>line 1: the header has no column &apos;%1&apos;</source>
        <translation>line 1: the header has no column &apos;%1&apos;</translation>
    </message>
    <message>
        <source>a quoted field is not closed</source>
        <translation>a quoted field is not closed</translation>
    </message>
    <message>
        <source>a quote inside a field that is not quoted</source>
        <translation>a quote inside a field that is not quoted</translation>
    </message>
    <message>
        <source>%1 fields where the header has %2</source>
        <translation>%1 fields where the header has %2</translation>
    </message>
    <message>
        <source>&apos;tags&apos; is not a list of texts</source>
        <translation>&apos;tags&apos; is not a list of texts</translation>
    </message>
    <message>
        <source>more than one tag names a category</source>
        <translation>more than one tag names a category</translation>
    </message>
    <message>
        <source>no tag names a category (%1) and no --category was given</source>
        <translation>no tag names a category (%1) and no --category was given</translation>
    </message>
    <message>
        <source>the interval is longer than a year</source>
        <translation>the interval is longer than a year</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>item %1</source>
        <translation>item %1</translation>
    </message>
    <message>
        <source>the record is longer than a year</source>
        <translation>the record is longer than a year</translation>
    </message>
    <message>
        <source>the record is larger than %1 MiB</source>
        <translation>the record is larger than %1 MiB</translation>
    </message>
    <message>
        <source>无标签</source>
        <translation>untagged</translation>
    </message>
</context>
<context>
    <name>tolvane::model::EventRecorder</name>
    <message>
        <source>请输入开始时间!</source>
        <translation>Please enter a start time!</translation>
    </message>
    <message>
        <source>请输入结束时间!</source>
        <translation>Please enter an end time!</translation>
    </message>
    <message>
        <source>请输入事项名称!</source>
        <translation>Please enter a name for the event!</translation>
    </message>
    <message>
        <source>请选择类别!</source>
        <translation>Please choose a category!</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>没有「%1」这个类别,请选择:%2</source>
        <translation>There is no category “%1”; please choose one of: %2</translation>
    </message>
    <message>
        <source>开始时间要早于结束时间</source>
        <translation>The start must be before the end</translation>
    </message>
    <message>
        <source>这一天的时钟跳过了这段时间</source>
        <translation>The clocks skip this time on that day</translation>
    </message>
</context>
<context>
    <name>tolvane::model::GoalBook</name>
    <message>
        <source>请输入目标时间!</source>
        <translation>Please enter a deadline!</translation>
    </message>
    <message>
        <source>请输入目标内容</source>
        <translation>Please enter your goal</translation>
    </message>
    <message>
        <source>没有这个目标</source>
        <translation>There is no such goal</translation>
    </message>
    <message>
        <source>%1年%2月%3日前</source>
        <translation>before %4 %5 %1</translation>
    </message>
</context>
<context>
    <name>tolvane::model::RunningRecord</name>
    <message>
        <source>没有正在进行的事项</source>
        <translation>Nothing is running</translation>
    </message>
    <message>
        <source>这个时间早于正在进行的事项的开始时间 (%1)</source>
        <translation>That is before the running record started (%1)</translation>
    </message>
    <message>
        <source>这个时间还没有到</source>
        <translation>That time has not come yet</translation>
    </message>
    <message>
        <source>「%1」开始后 24 小时没有停止, 已于 %2 自行停止</source>
        <translation>“%1” ran 24 hours without a stop and stopped itself at %2</translation>
    </message>
</context>
<context>
    <name>tolvane::model::StoreError</name>
    <message>
        <source>the store could not be opened: %1 (%2)</source>
        <translation>the store could not be opened: %1 (%2)</translation>
    </message>
    <message>
        <source>the store is damaged: %1 (%2)</source>
        <translation>the store is damaged: %1 (%2)</translation>
    </message>
    <message>
        <source>the store could not be read: %1 (%2)</source>
        <translation>the store could not be read: %1 (%2)</translation>
    </message>
    <message>
        <source>the store is held by another program; try again: %1 (%2)</source>
        <translation>the store is held by another program; try again: %1 (%2)</translation>
    </message>
    <message>
        <source>the store could not be written, nothing was changed: %1 (%2)</source>
        <translation>the store could not be written, nothing was changed: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>tolvane::model::calendar</name>
    <message>
        <source>周日</source>
        <translation>Sun</translation>
    </message>
    <message>
        <source>周一</source>
        <translation>Mon</translation>
    </message>
    <message>
        <source>周二</source>
        <translation>Tue</translation>
    </message>
    <message>
        <source>周三</source>
        <translation>Wed</translation>
    </message>
    <message>
        <source>周四</source>
        <translation>Thu</translation>
    </message>
    <message>
        <source>周五</source>
        <translation>Fri</translation>
    </message>
    <message>
        <source>周六</source>
        <translation>Sat</translation>
    </message>
    <message>
        <source>一月</source>
        <translation>January</translation>
    </message>
    <message>
        <source>二月</source>
        <translation>February</translation>
    </message>
    <message>
        <source>三月</source>
        <translation>March</translation>
    </message>
    <message>
        <source>四月</source>
        <translation>April</translation>
    </message>
    <message>
        <source>五月</source>
        <translation>May</translation>
    </message>
    <message>
        <source>六月</source>
        <translation>June</translation>
    </message>
    <message>
        <source>七月</source>
        <translation>July</translation>
    </message>
    <message>
        <source>八月</source>
        <translation>August</translation>
    </message>
    <message>
        <source>九月</source>
        <translation>September</translation>
    </message>
    <message>
        <source>十月</source>
        <translation>October</translation>
    </message>
    <message>
        <source>十一月</source>
        <translation>November</translation>
    </message>
    <message>
        <source>十二月</source>
        <translation>December</translation>
    </message>
    <message>
        <source>1月</source>
        <translation>Jan</translation>
    </message>
    <message>
        <source>2月</source>
        <translation>Feb</translation>
    </message>
    <message>
        <source>3月</source>
        <translation>Mar</translation>
    </message>
    <message>
        <source>4月</source>
        <translation>Apr</translation>
    </message>
    <message>
        <source>5月</source>
        <translation>May</translation>
    </message>
    <message>
        <source>6月</source>
        <translation>Jun</translation>
    </message>
    <message>
        <source>7月</source>
        <translation>Jul</translation>
    </message>
    <message>
        <source>8月</source>
        <translation>Aug</translation>
    </message>
    <message>
        <source>9月</source>
        <translation>Sep</translation>
    </message>
    <message>
        <source>10月</source>
        <translation>Oct</translation>
    </message>
    <message>
        <source>11月</source>
        <translation>Nov</translation>
    </message>
    <message>
        <source>12月</source>
        <translation>Dec</translation>
    </message>
    <message>
        <source>今天,</source>
        <translation>Today, </translation>
    </message>
    <message>
        <source>明天,</source>
        <translation>Tomorrow, </translation>
    </message>
    <message>
        <source>%2-%3 %6</source>
        <translation>%6 %4 %5</translation>
    </message>
</context>
<context>
    <name>tolvane::model::categoryNames</name>
    <message>
        <source>高效工作</source>
        <translation>Productive work</translation>
    </message>
    <message>
        <source>尽情娱乐</source>
        <translation>Enjoyment</translation>
    </message>
    <message>
        <source>休息放松</source>
        <translation>Rest</translation>
    </message>
    <message>
        <source>强迫工作</source>
        <translation>Forced work</translation>
    </message>
    <message>
        <source>无效工作</source>
        <translation>Wasted work</translation>
    </message>
</context>
</TS>
