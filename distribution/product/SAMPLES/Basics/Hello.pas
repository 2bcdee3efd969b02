{ Первая программа: вывод приветствия на экран. }
program Hello;
var
  Name: string;
begin
  Write('Как тебя зовут? ');
  ReadLn(Name);
  WriteLn('Здравствуй, ', Name, '!');
end.
