-- A fixed record for the golden outputs, in Asia/Shanghai: 2026-05-04 is a Monday.
INSERT INTO event VALUES ('1', '1777856400', '1777858200', '高效工作', '读书', '第三章', '小王', '图书馆', '2026-05-04 01:00:00 +0000');
INSERT INTO event VALUES ('2', '1777858200', '1777860000', '高效工作', '读书', '第三章', '小王', '图书馆', '2026-05-04 01:00:00 +0000');
INSERT INTO event VALUES ('3', '1777860000', '1777861800', '高效工作', '读书', '第三章', '小王', '图书馆', '2026-05-04 01:00:00 +0000');
-- Quotes, a backslash, a tab, a newline and a control character, as JSON must escape them.
INSERT INTO event VALUES ('4', '1777867200', '1777869000', '休息放松', '午饭 "面" \ 	好', 'line one
line two' || char(1), '', '食堂', '2026-05-04 04:00:00 +0000');
-- A name longer than any column.
INSERT INTO event VALUES ('5', '1777869000', '1777870800', '强迫工作', '一个非常非常非常非常长的名字 with Latin words too', '', '', '', '2026-05-04 04:30:00 +0000');
-- Starts on no slot edge: it never shows.
INSERT INTO event VALUES ('6', '1777849800', '1777851600', '无效工作', '不显示', '', '', '', '2026-05-04 00:00:00 +0000');
-- The day's last slot ends at 23:59.
INSERT INTO event VALUES ('7', '1778081400', '1778083140', '尽情娱乐', '电影', '', '朋友', '影院', '2026-05-06 15:00:00 +0000');
-- A category the program does not know.
INSERT INTO event VALUES ('8', '1778108400', '1778110200', '其他', '散步', '', '', '', '2026-05-07 00:00:00 +0000');
INSERT INTO event VALUES ('9', '1778414400', '1778416200', '无效工作', '刷手机', '', '', '', '2026-05-10 12:00:00 +0000');
INSERT INTO event VALUES ('10', '1780185600', '1780187400', '高效工作', 'Month end', '', '', '', '2026-05-31 00:00:00 +0000');
INSERT INTO target VALUES ('1', '2026年06月01日前', 'Run 10 km', '0');
INSERT INTO target VALUES ('2', '2026年07月01日前', '读完《三体》', '0');
INSERT INTO target VALUES ('3', '2026年05月01日前', 'Learn "quotes"', '1');
INSERT INTO target VALUES ('10', '2026年08月01日前', 'Ten sorts after two', '0');
