<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="zh_CN">
<context>
    <name>FeedbackMail</name>
    <message>
        <source>邮件保存成功</source>
        <translation>Mail saved</translation>
    </message>
    <message>
        <source>邮件发送成功</source>
        <translation>Mail sent</translation>
    </message>
    <message>
        <source>邮件发送失败</source>
        <translation>Mail not sent</translation>
    </message>
    <message>
        <source>%1 %2 意见反馈</source>
        <translation>Feedback on %1 %2</translation>
    </message>
    <message>
        <source>版本: Tolvane %1</source>
        <translation>Version: Tolvane %1</translation>
    </message>
    <message>
        <source>系统: %1 (%2 %3, %4)</source>
        <translation>System: %1 (%2 %3, %4)</translation>
    </message>
    <message>
        <source>这一版没有设定意见反馈的地址 (Info.plist 里的 FeedbackAddress)。</source>
        <translation>This version has no feedback address set (FeedbackAddress in Info.plist).</translation>
    </message>
    <message>
        <source>请用您的邮件程序写信到:
%1</source>
        <translation>Please write with your mail program to:
%1</translation>
    </message>
    <message>
        <source>没有找到邮件程序</source>
        <translation>No mail program found</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>StoreReview</name>
    <message>
        <source>无法评分</source>
        <translation>Cannot rate</translation>
    </message>
    <message>
        <source>这一版没有在应用商店里的页面, 所以没有地方可以评分。</source>
        <translation>This version has no page in an application store, so there is nowhere to rate it.</translation>
    </message>
    <message>
        <source>这台电脑上没有能打开应用商店链接的程序。</source>
        <translation>No program on this computer opens the store&apos;s link.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>tolvane::app::LogoButton</name>
    <message>
        <source>菜单</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>打开或关闭侧边菜单</source>
        <translation>Opens or closes the side menu</translation>
    </message>
</context>
<context>
    <name>tolvane::app::MainScreen</name>
    <message>
        <source>记录</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>图表</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>删除该事项?</source>
        <translation>Delete this event?</translation>
    </message>
    <message>
        <source>删除失败,没有删除任何记录</source>
        <translation>Nothing was deleted</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>第%1周</source>
        <translation>Week %1</translation>
    </message>
    <message>
        <source>%1年第%2周</source>
        <translation>Week %2 of %1</translation>
    </message>
    <message>
        <source>新建事项</source>
        <translation>New event</translation>
    </message>
    <message>
        <source>打开事项编辑器, 记录一段时间</source>
        <translation>Opens the event editor to record a stretch of time</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>%1
整个事项: %2
这半小时: %3</source>
        <translation>%1
Whole event: %2
This half hour: %3</translation>
    </message>
    <message>
        <source>编辑事项</source>
        <translation>Edit event</translation>
    </message>
    <message>
        <source>整个事项</source>
        <translation>Whole event</translation>
    </message>
    <message>
        <source>只这半小时</source>
        <translation>This half hour only</translation>
    </message>
    <message>
        <source>删除整个事项</source>
        <translation>Delete whole event</translation>
    </message>
    <message>
        <source>只删这半小时</source>
        <translation>Delete this half hour</translation>
    </message>
</context>
<context>
    <name>tolvane::app::PeriodTitle</name>
    <message>
        <source>选择按天、按周或按月查看</source>
        <translation>Choose to view by day, week or month</translation>
    </message>
</context>
<context>
    <name>tolvane::app::RunningBar</name>
    <message>
        <source>正在进行的事项</source>
        <translation>Running record</translation>
    </message>
</context>
<context>
    <name>tolvane::app::SideMenu</name>
    <message>
        <source>我的目标</source>
        <translation>My goals</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>关于我们</source>
        <translation>About us</translation>
    </message>
    <message>
        <source>意见反馈</source>
        <translation>Feedback</translation>
    </message>
</context>
<context>
    <name>tolvane::app::SlotCell</name>
    <message>
        <source>早餐</source>
        <translation>Breakfast</translation>
    </message>
    <message>
        <source>暂无状态</source>
        <translation>Free</translation>
    </message>
    <message>
        <source>%1 - %2, %3, %4</source>
        <translation>%1 - %2, %3, %4</translation>
    </message>
    <message>
        <source>按住名称查看详情</source>
        <translation>Press and hold the name to see the details</translation>
    </message>
    <message>
        <source>%1 - %2, 暂无状态</source>
        <translation>%1 - %2, free</translation>
    </message>
    <message>
        <source>添加事项 %1 - %2</source>
        <translation>Add an event at %1 - %2</translation>
    </message>
    <message>
        <source>打开事项编辑器, 记录这半小时</source>
        <translation>Opens the event editor to record this half hour</translation>
    </message>
</context>
<context>
    <name>tolvane::app::SyncRunner</name>
    <message>
        <source>同步文件夹 %1 不存在(磁盘没有挂载?),这次没有同步。</source>
        <translation>The sync folder %1 is not there (a disk not mounted?); nothing was synced.</translation>
    </message>
    <message>
        <source>数据库在同步文件夹 %1 之内,这次没有同步。请把数据库放在同步文件夹之外。</source>
        <translation>The store lies inside the sync folder %1; nothing was synced. Keep the store out of any synced folder.</translation>
    </message>
    <message>
        <source>这里的修改没有能写入同步文件夹(%1),下次同步时再写。</source>
        <translation>The changes made here could not be written to the sync folder (%1); the next sync tries again.</translation>
    </message>
    <message>
        <source>同步失败</source>
        <translation>Sync failed</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>数据库在同步文件夹里</source>
        <translation>The store is in a synced folder</translation>
    </message>
    <message>
        <source>数据库 %1 位于 Syncthing 同步的文件夹 %2 之内。正在使用的数据库放在同步文件夹里会产生冲突副本和损坏的页面。请把它放到别处,用同步功能在设备之间共享记录。</source>
        <translation>The store %1 lies inside %2, a folder Syncthing keeps in step. A live database in a synced folder gets conflict copies and damaged pages. Keep it elsewhere and share the record between devices with sync.</translation>
    </message>
</context>
<context>
    <name>tolvane::app::ViewMenu</name>
    <message>
        <source>按周显示</source>
        <translation>By week</translation>
    </message>
    <message>
        <source>按月显示</source>
        <translation>By month</translation>
    </message>
    <message>
        <source>设定日期</source>
        <translation>Choose a day</translation>
    </message>
</context>
<context>
    <name>tolvane::chart::ChartScreen</name>
    <message>
        <source>Pie Chart</source>
        <translation>Pie Chart</translation>
    </message>
    <message>
        <source>统计结果如下</source>
        <translation>Where the time went</translation>
    </message>
</context>
<context>
    <name>tolvane::goals::GoalEditor</name>
    <message>
        <source>（在此时间之前)</source>
        <translation>(due before this day)</translation>
    </message>
    <message>
        <source>请输入您的内容</source>
        <translation>Enter your goal</translation>
    </message>
    <message>
        <source>创建目标</source>
        <translation>New goal</translation>
    </message>
    <message>
        <source>时间:</source>
        <translation>By:</translation>
    </message>
    <message>
        <source>目标 :</source>
        <translation>Goal:</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>不保存, 关闭编辑器</source>
        <translation>Closes the editor without saving</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存目标, 关闭编辑器</source>
        <translation>Saves the goal and closes the editor</translation>
    </message>
    <message>
        <source>选择截止时间</source>
        <translation>Choose the deadline</translation>
    </message>
    <message>
        <source>打开日期和时间的滚轮</source>
        <translation>Opens the date and time wheels</translation>
    </message>
    <message>
        <source>目标</source>
        <translation>Goal</translation>
    </message>
    <message>
        <source>编辑目标</source>
        <translation>Edit goal</translation>
    </message>
</context>
<context>
    <name>tolvane::goals::GoalListScreen</name>
    <message>
        <source>完成</source>
        <translation>Achieved</translation>
    </message>
    <message>
        <source>未完成</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>我的目标</source>
        <translation>My goals</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Deadline</translation>
    </message>
    <message>
        <source>目标</source>
        <translation>Goal</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>将该目标标记为完成?</source>
        <translation>Mark this goal as achieved?</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>回到当天的记录</source>
        <translation>Back to the day&apos;s record</translation>
    </message>
    <message>
        <source>创建目标</source>
        <translation>New goal</translation>
    </message>
    <message>
        <source>打开目标编辑器</source>
        <translation>Opens the goal editor</translation>
    </message>
    <message>
        <source>已完成的目标</source>
        <translation>Achieved goals</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>删除该目标?</source>
        <translation>Delete this goal?</translation>
    </message>
</context>
<context>
    <name>tolvane::overview::GridRowCell</name>
    <message>
        <source>第 %1 枚</source>
        <translation>Slot %1</translation>
    </message>
    <message>
        <source>第%1枚</source>
        <translation>Slot %1</translation>
    </message>
    <message>
        <source>%1 %2 - %3</source>
        <translation>%1 %2 - %3</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation>%1, %2, %3</translation>
    </message>
    <message>
        <source>打开事项编辑器</source>
        <translation>Opens the event editor</translation>
    </message>
    <message>
        <source>添加事项 %1</source>
        <translation>Add an event at %1</translation>
    </message>
    <message>
        <source>打开事项编辑器, 记录这半小时</source>
        <translation>Opens the event editor to record this half hour</translation>
    </message>
</context>
<context>
    <name>tolvane::overview::PeriodGridScreen</name>
    <message>
        <source>Kerno</source>
        <translation>Kerno</translation>
    </message>
    <message>
        <source>ddd
yyyy年MM月dd </source>
        <translation>ddd
d MMM</translation>
    </message>
    <message>
        <source>yyyy年MM月dd </source>
        <translation>d MMM</translation>
    </message>
</context>
<context>
    <name>tolvane::recording::BottomChooser</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>tolvane::recording::EventCard</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>yyyy年MM月dd HH:mm</source>
        <translation>ddd d MMM HH:mm</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>tolvane::recording::EventEditor</name>
    <message>
        <source>从</source>
        <translation>From</translation>
    </message>
    <message>
        <source>到</source>
        <translation>To</translation>
    </message>
    <message>
        <source>输入事项名称</source>
        <translation>Event name</translation>
    </message>
    <message>
        <source>选择事项类别</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>输入事项参与者</source>
        <translation>People</translation>
    </message>
    <message>
        <source>输入事项地点</source>
        <translation>Place</translation>
    </message>
    <message>
        <source>编辑事项</source>
        <translation>Edit event</translation>
    </message>
    <message>
        <source>新建事项</source>
        <translation>New event</translation>
    </message>
    <message>
        <source>输入事项名称</source>
        <comment>field</comment>
        <translation>Enter a name</translation>
    </message>
    <message>
        <source>输入事项参与者</source>
        <comment>field</comment>
        <translation>With whom</translation>
    </message>
    <message>
        <source>输入事项地点</source>
        <comment>field</comment>
        <translation>Where</translation>
    </message>
    <message>
        <source>温馨提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>开始时间要早于结束时间</source>
        <translation>The start must come before the end</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>不保存, 关闭编辑器</source>
        <translation>Closes the editor without saving</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存事项, 关闭编辑器</source>
        <translation>Saves the event and closes the editor</translation>
    </message>
    <message>
        <source>事项说明</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>按空格键选择类别</source>
        <translation>Press Space to choose the category</translation>
    </message>
    <message>
        <source>开始时间</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>结束时间</source>
        <translation>End</translation>
    </message>
    <message>
        <source>按空格键选择时间</source>
        <translation>Press Space to choose the time</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>从现在起记录, 直到停止</source>
        <translation>Records from now until stopped</translation>
    </message>
    <message>
        <source>停止正在进行的事项</source>
        <translation>Stops the running record</translation>
    </message>
    <message>
        <source>请输入事项说明</source>
        <translation>Enter a description</translation>
    </message>
</context>
<context>
    <name>tolvane::settings::AboutScreen</name>
    <message>
        <source>关于我们</source>
        <translation>About us</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Tolvane</source>
        <translation>Tolvane</translation>
    </message>
    <message>
        <source>版本: v-%1</source>
        <translation>Version: v-%1</translation>
    </message>
    <message>
        <source>公司 : %1</source>
        <translation>Company: %1</translation>
    </message>
    <message>
        <source>软件介绍</source>
        <translation>About Tolvane</translation>
    </message>
    <message>
        <source>Tolvane 把每天从 7:00 到午夜分成 34 个半小时，记下每一段时间做了什么、属于哪一类。按日、周、月查看记录，用图表看清时间的去向，再为自己定下有期限的目标。所有数据只保存在本机。</source>
        <translation>Tolvane divides every day from 7:00 to midnight into 34 half hours and notes what each was spent on and what kind of time it was. Look back by day, week or month, see where the time went in a chart, and set yourself goals with deadlines. All data stays on this computer.</translation>
    </message>
</context>
<context>
    <name>tolvane::settings::MoreAppsScreen</name>
    <message>
        <source>Tolvane</source>
        <translation>Tolvane</translation>
    </message>
    <message>
        <source>每半小时记一笔，看清时间的去向</source>
        <translation>A note every half hour shows where your time goes</translation>
    </message>
    <message>
        <source>Tolvane 命令行</source>
        <translation>Tolvane command line</translation>
    </message>
    <message>
        <source>在终端里记录和查看同一本时间账</source>
        <translation>The same time record, kept from a terminal</translation>
    </message>
    <message>
        <source>更多应用</source>
        <translation>More apps</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>tolvane::settings::SettingsScreen</name>
    <message>
        <source>为本软件评分</source>
        <translation>Rate this app</translation>
    </message>
    <message>
        <source>意见反馈</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>关于我们</source>
        <translation>About us</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>tolvane::toolkit::DatePicker</name>
    <message>
        <source>yyyy年</source>
        <translation>yyyy</translation>
    </message>
    <message>
        <source>M月</source>
        <translation>MMM</translation>
    </message>
    <message>
        <source>d日</source>
        <translation>d</translation>
    </message>
    <message>
        <source>今天</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>M月d日 ddd</source>
        <translation>ddd d MMM</translation>
    </message>
    <message>
        <source>yyyy年M月d日 ddd</source>
        <translation>ddd d MMM yyyy</translation>
    </message>
</context>
<context>
    <name>tolvane::toolkit::DateText</name>
    <message>
        <source>zh_CN</source>
        <extracomment>The locale whose day and month names the window&apos;s dates use.</extracomment>
        <translation>en_GB</translation>
    </message>
</context>
<context>
    <name>tolvane::toolkit::Window</name>
    <message>
        <source>要保存所做的更改吗?</source>
        <translation>Save your changes?</translation>
    </message>
    <message>
        <source>不保存, 这些更改就没有了。</source>
        <translation>Changes not saved are lost when the window closes.</translation>
    </message>
    <message>
        <source>返回编辑</source>
        <translation>Go back</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>不保存</source>
        <translation>Don&apos;t save</translation>
    </message>
</context>
<context>
    <name>tolvane::ui::BarItems</name>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>tolvane::ui::LoadMoreFooterView</name>
    <message>
        <source>加载更多...</source>
        <translation>Load more...</translation>
    </message>
    <message>
        <source>加载中...</source>
        <translation>Loading...</translation>
    </message>
</context>
<context>
    <name>tolvane::ui::PullRefreshHeaderView</name>
    <message>
        <source>松开刷新...</source>
        <translation>Release to refresh...</translation>
    </message>
    <message>
        <source>下拉刷新...</source>
        <translation>Pull down to refresh...</translation>
    </message>
    <message>
        <source>加载中...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>上次更新: 昨天</source>
        <translation>Last updated: yesterday</translation>
    </message>
    <message>
        <source>上次更新: 前天</source>
        <translation>Last updated: 2 days ago</translation>
    </message>
    <message>
        <source>上次更新: %1天前</source>
        <translation>Last updated: %1 days ago</translation>
    </message>
    <message>
        <source>刚刚更新</source>
        <translation>Just updated</translation>
    </message>
    <message>
        <source>上次更新: %1分钟前</source>
        <translation>Last updated: %1 min ago</translation>
    </message>
    <message>
        <source>上次更新: %1小时前</source>
        <translation>Last updated: %1 h ago</translation>
    </message>
</context>
<context>
    <name>tolvane::ui::Screen</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>tolvane::ui::SwipeCell</name>
    <message>
        <source> 完成</source>
        <translation> Done</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
</context>
</TS>
