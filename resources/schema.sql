-- The seed database copied to the documents folder on first use.
-- Every column has TEXT affinity: values are stored and compared as the text
-- the program writes (timestamps are ten-digit texts, so text order is time order).
CREATE TABLE event (
  "eventId" TEXT PRIMARY KEY,
  "start" TEXT,
  "end" TEXT,
  "category" TEXT,
  "name" TEXT,
  "description" TEXT,
  "actor" TEXT,
  "location" TEXT,
  "lastmodify" TEXT
);
CREATE INDEX event_start ON event ("start");

CREATE TABLE target (
  "goalId" TEXT PRIMARY KEY,
  "achieveTime" TEXT,
  "goalTitle" TEXT,
  "isAchieve" TEXT
);
